#include "ui/shape.h"

#include "ui/twips.h"

#include <QPainter>
#include <algorithm>

namespace ui {

Shape::Shape(QWidget* parent) : QWidget(parent)
{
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
    m_twipWidth = twips;
    resize(std::max(0, twipsToPixels(twips)), height());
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
