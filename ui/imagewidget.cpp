#include "ui/imagewidget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace ui {

namespace {

QAccessibleInterface* makeAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(ImageWidget::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

} // namespace

ImageWidget::ImageWidget(QWidget* parent) : QWidget(parent)
{
    [[maybe_unused]] static const bool factoryInstalled = [] {
        QAccessible::installFactory(&makeAccessible);
        return true;
    }();
}

void ImageWidget::setPicture(const Picture& picture)
{
    const bool changed = picture != m_picture;
    m_picture = picture;
    update();
    if (changed)
        emit pictureChanged();
}

void ImageWidget::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    // Pixel art: scale for high-DPI screens without smoothing.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QPixmap pixmap = m_picture.pixmap();
    painter.drawPixmap(QRect(QPoint(0, 0), pixmap.size()), pixmap);
}

// Accepting the press keeps it from the window and makes Qt hold the mouse
// for this widget until the button comes up.
void ImageWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseDown(event->button());
}

void ImageWidget::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseUp(event->button());
}

} // namespace ui
