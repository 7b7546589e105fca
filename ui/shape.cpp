#include "ui/shape.h"

#include "ui/accessiblefactory.h"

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
    if (width() < 1 || height() < 1)
        return;
    QPainter painter(this);
    painter.setPen(QPen(m_border, 0));
    switch (m_fill) {
    case Fill::None:
        painter.setBrush(Qt::NoBrush);
        break;
    case Fill::Solid:
        painter.setBrush(m_fillColor);
        break;
    case Fill::DiagonalCross:
        painter.setBrush(QBrush(m_fillColor, Qt::DiagCrossPattern));
        break;
    }
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (m_outline == Outline::RoundedRectangle) {
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal radius = std::min(width(), height()) / 4.0;
        painter.drawRoundedRect(QRectF(r).translated(0.5, 0.5), radius, radius);
    } else {
        painter.drawRect(r);
    }
}

} // namespace ui
