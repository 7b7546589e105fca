#include "ui/imagewidget.h"

#include "ui/accessiblefactory.h"
#include "ui/pixelart.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace ui {

namespace {

QAccessibleInterface* accessibleFor(ImageWidget* image)
{
    return new QAccessibleWidget(image, QAccessible::Graphic);
}

} // namespace

ImageWidget::ImageWidget(QWidget* parent) : QWidget(parent)
{
    installAccessibleFactory<ImageWidget, &accessibleFor>();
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
    // Drawn in device pixels, scaled once per size by the picture itself.
    const QTransform toDevice = painter.deviceTransform();
    const QRect device = devicePixelRect(toDevice, QRect(QPoint(0, 0), m_picture.size()));
    painter.setWorldTransform(toDevice.inverted());
    painter.drawImage(device.topLeft(), m_picture.scaled(device.size()));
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
