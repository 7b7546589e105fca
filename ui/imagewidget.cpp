#include "ui/imagewidget.h"

#include "ui/accessiblefactory.h"
#include "ui/pixelart.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace ui {

namespace {

// Qt's widget is shown also while the image is hidden.
class ImageAccessible : public QAccessibleWidget {
public:
    explicit ImageAccessible(ImageWidget* image) : QAccessibleWidget(image, QAccessible::Graphic) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (static_cast<const ImageWidget*>(widget())->isHidden())
            state.invisible = true;
        return state;
    }
};

QAccessibleInterface* accessibleFor(ImageWidget* image)
{
    return new ImageAccessible(image);
}

} // namespace

ImageWidget::ImageWidget(QWidget* parent) : QWidget(parent)
{
    installAccessibleFactory<ImageWidget, &accessibleFor>();
    // Shown for good as a Qt widget, also before its window shows: Qt then
    // shows it with the window without calling setVisible().
    if (parent)
        QWidget::setVisible(true);
}

void ImageWidget::setPicture(const Picture& picture)
{
    const bool changed = picture != m_picture;
    m_picture = picture;
    if (m_visible)
        update();
    if (changed)
        emit pictureChanged();
}

void ImageWidget::setVisible(bool visible)
{
    if (isWindow()) {
        m_visible = visible;
        QWidget::setVisible(visible);
        return;
    }
    if (QWidget::isHidden())
        QWidget::setVisible(true);
    if (visible == m_visible)
        return;
    m_visible = visible;
    setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, visible ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&event);
    }
    emit visibilityChanged(visible);
}

void ImageWidget::paintEvent(QPaintEvent*)
{
    if (!m_visible || m_picture.isNull())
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
