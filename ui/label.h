#pragma once

#include <QLabel>

namespace ui {

// A rectangle of text that swallows presses: a press on a label reaches
// neither the window behind it nor a hole.
//
// Screen readers call it by its caption, or, given an accessible name, by
// that name, with the caption as its value: a change of caption is then
// announced as a change of value.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    // A thin border in the text colour: one device pixel at any scale, on the
    // label's outermost device pixels (a QFrame line is one logical pixel).
    bool hasThinBorder() const { return m_thinBorder; }
    void setThinBorder(bool border);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString m_caption;
    bool m_thinBorder = false;
};

} // namespace ui
