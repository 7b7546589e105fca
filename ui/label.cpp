#include "ui/label.h"

#include <QMouseEvent>

namespace ui {

Label::Label(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAutoFillBackground(true);
}

// QLabel ignores presses and lets them through to its parent.
void Label::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void Label::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

} // namespace ui
