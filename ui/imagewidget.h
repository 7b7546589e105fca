#pragma once

#include "ui/picture.h"

#include <QWidget>

namespace ui {

// Shows its picture at the picture's own size, transparent parts showing what
// lies behind, and takes every press over its rectangle. A graphic to screen
// readers, called by its accessible name.
class ImageWidget : public QWidget {
    Q_OBJECT
public:
    explicit ImageWidget(QWidget* parent = nullptr);

    Picture picture() const { return m_picture; }
    void setPicture(const Picture& picture);

signals:
    void mouseDown(Qt::MouseButton button);
    void mouseUp(Qt::MouseButton button);
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Picture m_picture;
};

// A hidden store of one picture; never shown.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr) : QWidget(parent) {}

    Picture picture() const { return m_picture; }
    void setPicture(const Picture& picture) { m_picture = picture; }

private:
    Picture m_picture;
};

} // namespace ui
