#pragma once

#include "ui/picture.h"

#include <QWidget>

namespace ui {

// Shows its picture at the picture's own size, transparent parts showing what
// lies behind, and takes every press over its rectangle. A graphic to screen
// readers, called by its accessible name.
//
// Windowless: hidden, it stays a shown Qt widget that paints nothing and lets
// every press through to what lies beneath. Qt hides and shows a real widget
// with a round trip to the X server for the pointer while the pointer rests
// on the window, and works out the window's opaque children again; a hole
// comes or goes at every tick. isHidden() and isVisible() here tell its own
// visibility, which Qt's (through a QWidget pointer) does not.
class ImageWidget : public QWidget {
    Q_OBJECT
public:
    explicit ImageWidget(QWidget* parent = nullptr);

    Picture picture() const { return m_picture; }
    void setPicture(const Picture& picture);

    void setVisible(bool visible) override;
    bool isHidden() const { return !m_visible; }
    bool isVisible() const { return m_visible && QWidget::isVisible(); }

signals:
    void mouseDown(Qt::MouseButton button);
    void mouseUp(Qt::MouseButton button);
    void pictureChanged();
    // Its own visibility changed (Qt's widget stays shown).
    void visibilityChanged(bool visible);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Picture m_picture;
    bool m_visible = true;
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
