#include "ui/shape.h"

#include "ui/accessiblefactory.h"

#include "ui/pixelart.h"
#include "ui/twips.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLocale>
#include <QPainter>
#include <algorithm>

namespace ui {

namespace {

// Named, a progress bar to screen readers, which tell its value as a share of
// the full width (beyond full counts as full); unnamed, a mere graphic.
class ShapeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ShapeAccessible(Shape* shape) : QAccessibleWidget(shape) {}

    QAccessible::Role role() const override
    {
        return isGauge() ? QAccessible::ProgressBar : QAccessible::Graphic;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value && isGauge())
            return QString::number(double(shape()->twipWidth()), 'f',
                                   QLocale::FloatingPointShortest);
        return QAccessibleWidget::text(t);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface && isGauge())
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Read-only: the game alone changes the width.
    QVariant currentValue() const override { return double(shape()->twipWidth()); }
    void setCurrentValue(const QVariant&) override {}
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return {}; }
    QVariant maximumValue() const override
    {
        return double(std::max(shape()->fullTwipWidth(), shape()->twipWidth()));
    }

private:
    Shape* shape() const { return static_cast<Shape*>(widget()); }
    bool isGauge() const { return !shape()->accessibleName().isEmpty(); }
};

QAccessibleInterface* accessibleFor(Shape* shape)
{
    return new ShapeAccessible(shape);
}

} // namespace

Shape::Shape(QWidget* parent) : QWidget(parent)
{
    installAccessibleFactory<Shape, &accessibleFor>();
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setLook(Outline outline, QColor border, Fill fill, QColor fillColor)
{
    m_outline = outline;
    m_border = border;
    m_fill = fill;
    m_fillColor = fillColor;
    update();
    emit appearanceChanged();
}

void Shape::setDrawnByWindow(bool drawn)
{
    m_drawnByWindow = drawn;
}

bool Shape::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        emit appearanceChanged();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void Shape::setTwipWidth(float twips)
{
    const bool newValue =
        twips != m_twipWidth && !accessibleName().isEmpty() && QAccessible::isActive();
    m_twipWidth = twips;
    resize(std::max(0, twipsToPixels(twips)), height());
    if (newValue) {
        QAccessibleValueChangeEvent event(this, double(twips));
        QAccessible::updateAccessibility(&event);
    }
}

void Shape::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1 || m_drawnByWindow)
        return;
    QPainter painter(this);
    const QTransform toDevice = painter.deviceTransform();
    const QRect device = devicePixelRect(toDevice, rect());
    painter.setWorldTransform(toDevice.inverted());
    drawInDevicePixels(painter, device);
}

namespace {

// Qt's diagonal cross as one 8 x 8 tile of device pixels, so the hatch is
// the same one-pixel lattice at every scale and on every painter.
QBrush hatch(QColor colour)
{
    QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.fillRect(tile.rect(), QBrush(colour, Qt::DiagCrossPattern));
    painter.end();
    return QBrush(tile);
}

} // namespace

void Shape::drawInDevicePixels(QPainter& painter, const QRect& device) const
{
    if (device.isEmpty())
        return;
    painter.save();
    const bool rounded = m_outline == Outline::RoundedRectangle;
    if (!rounded && m_fill == Fill::Solid) {
        painter.fillRect(device, m_fillColor);
    } else if (!rounded && m_fill == Fill::DiagonalCross) {
        painter.setBrushOrigin(device.topLeft());
        painter.fillRect(device, hatch(m_fillColor));
    }
    // One device pixel wide, on the outermost device pixels.
    painter.setPen(QPen(m_border, 0));
    if (rounded) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(m_fill == Fill::Solid ? QBrush(m_fillColor) : QBrush());
        const qreal radius = std::min(device.width(), device.height()) / 4.0;
        painter.drawRoundedRect(QRectF(device).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    } else {
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(device.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

} // namespace ui
