#include "ui/shape.h"

#include "ui/accessiblefactory.h"

#include "ui/pixelart.h"
#include "ui/twips.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLocale>
#include <QPaintEngine>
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
    m_ends = QImage();
    update();
    emit appearanceChanged();
}

void Shape::setEndsCached(bool cached)
{
    m_endsCached = cached;
    m_ends = QImage();
    update();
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
    if (!paintFromEnds(painter, device))
        drawInDevicePixels(painter, device);
}

bool Shape::paintFromEnds(QPainter& painter, const QRect& device)
{
    if (!m_endsCached || m_outline != Outline::RoundedRectangle || m_fill != Fill::Solid)
        return false;
    // The corners' radius and the pixels their edge blends into; from there
    // to the other end every column is the same.
    const int h = device.height();
    const int end = (h + 3) / 4 + 2;
    const int endsWidth = std::max(h, 2 * end + 1);
    QPaintDevice* target = painter.paintEngine()->paintDevice();
    if (device.width() < endsWidth || !target || target->devType() != QInternal::Image ||
        !painter.deviceTransform().isIdentity())
        return false;
    auto* image = static_cast<QImage*>(target);
    if (image->depth() != 32)
        return false;

    // Qt has painted what lies behind into the same pixels; the copy is
    // exact only where that is one colour.
    QRegion painted = painter.paintEngine()->systemClip();
    if (painted.isEmpty())
        painted = device;
    painted &= device & image->rect();
    if (painted.isEmpty())
        return true;
    const QRgb behind = reinterpret_cast<const QRgb*>(
        image->constScanLine(painted.begin()->top()))[painted.begin()->left()];
    for (const QRect& piece : painted) {
        for (int y = piece.top(); y <= piece.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image->constScanLine(y));
            for (int x = piece.left(); x <= piece.right(); ++x) {
                if (line[x] != behind)
                    return false;
            }
        }
    }

    if (m_ends.height() != h || m_ends.width() != endsWidth || m_ends.format() != image->format() ||
        m_endsBehind != behind) {
        m_ends = QImage(endsWidth, h, image->format());
        m_ends.fill(behind);
        m_endsBehind = behind;
        QPainter ends(&m_ends);
        drawInDevicePixels(ends, m_ends.rect());
    }
    // Every pixel is the picture's: the ends as they are, its middle column
    // repeated between. Written straight into the pixels the painter paints
    // into, as it would copy them, only a good deal faster.
    const int leftEnd = device.left() + end;       // one past the left end
    const int rightEnd = device.right() + 1 - end; // the right end's first column
    for (const QRect& piece : painted) {
        const int l = piece.left(), r = piece.right() + 1;
        for (int y = piece.top(); y <= piece.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(const_cast<uchar*>(image->constScanLine(y)));
            const auto* from =
                reinterpret_cast<const QRgb*>(m_ends.constScanLine(y - device.top()));
            for (int x = l; x < std::min(r, leftEnd); ++x)
                line[x] = from[x - device.left()];
            if (std::max(l, leftEnd) < std::min(r, rightEnd))
                std::fill(line + std::max(l, leftEnd), line + std::min(r, rightEnd), from[end]);
            for (int x = std::max(l, rightEnd); x < r; ++x)
                line[x] = from[endsWidth - (device.right() + 1 - x)];
        }
    }
    return true;
}

namespace {

// Qt's diagonal cross as one 8 x 8 tile of device pixels, so the hatch is
// the same one-pixel lattice at every scale and on every painter.
QImage hatchTile(QColor colour)
{
    QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.fillRect(tile.rect(), QBrush(colour, Qt::DiagCrossPattern));
    painter.end();
    return tile;
}

// Drawn over anything, a tile of opaque and clear pixels only leaves the
// clear ones as they were and puts the opaque ones as they are, in any of
// these formats: its opaque pixels can be written straight into the pixels
// the painter paints into, repeated from the device rectangle's top left.
// Qt's textured fill, blending span by span, took six times as long (most of
// the first frame's field).
bool writeTiled(QPainter& painter, const QRect& device, const QImage& tile)
{
    // Clear pixels leave what is there: drawn over, never replaced.
    QRegion region;
    QImage* image = directPixels(painter, device, false, &region);
    if (!image)
        return false;
    for (int y = 0; y < tile.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(tile.constScanLine(y));
        for (int x = 0; x < tile.width(); ++x) {
            if (qAlpha(row[x]) != 0 && qAlpha(row[x]) != 255)
                return false;
        }
    }
    const int w = tile.width(), h = tile.height();
    for (const QRect& piece : region) {
        // The tile's column under the piece's first pixel.
        const int skip = (piece.left() - device.left()) % w;
        for (int y = piece.top(); y <= piece.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(const_cast<uchar*>(image->constScanLine(y)));
            const auto* row =
                reinterpret_cast<const QRgb*>(tile.constScanLine((y - device.top()) % h));
            for (int t = 0; t < w; ++t) {
                if (qAlpha(row[t]) == 0)
                    continue;
                for (int x = piece.left() + (t - skip + w) % w; x <= piece.right(); x += w)
                    line[x] = row[t];
            }
        }
    }
    return true;
}

} // namespace

void Shape::setQuickDrawing(bool quick)
{
    m_quickDrawing = quick;
    update();
    emit appearanceChanged();
}

void Shape::drawInDevicePixels(QPainter& painter, const QRect& device) const
{
    if (device.isEmpty())
        return;
    painter.save();
    const bool rounded = m_outline == Outline::RoundedRectangle;
    if (!rounded && m_fill == Fill::Solid) {
        painter.fillRect(device, m_fillColor);
    } else if (!rounded && m_fill == Fill::DiagonalCross) {
        const QImage tile = hatchTile(m_fillColor);
        if (!m_quickDrawing || !writeTiled(painter, device, tile)) {
            painter.setBrushOrigin(device.topLeft());
            // Qt hands a textured fill of more than about 96 lines to a pool
            // of worker threads; at start-up, making that pool for this one
            // fill cost more than the fill. Bands under that keep it on this
            // thread.
            constexpr int kBand = 64;
            const QBrush brush(tile);
            for (int top = device.top(); top <= device.bottom(); top += kBand)
                painter.fillRect(QRect(device.left(), top, device.width(),
                                       std::min(kBand, device.bottom() + 1 - top)),
                                 brush);
        }
    }
    // One device pixel wide, on the outermost device pixels.
    painter.setPen(QPen(m_border, 0));
    if (rounded) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(m_fill == Fill::Solid ? QBrush(m_fillColor) : QBrush());
        const qreal radius = std::min(device.width(), device.height()) / 4.0;
        painter.drawRoundedRect(QRectF(device).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    } else if (m_quickDrawing && m_border.alpha() == 255 && device.width() > 1 &&
               device.height() > 1 && painter.deviceTransform().isIdentity()) {
        // Opaque, the pen's pixels are these four edges, filled at a fifth
        // of the cost of stroking them; written straight into the pixels, at
        // a third of that again where the window's clip is cut into pieces.
        const int l = device.left(), t = device.top(), w = device.width(), h = device.height();
        for (const QRect& edge :
             {QRect(l, t, w, 1), QRect(l, device.bottom(), w, 1), QRect(l, t + 1, 1, h - 2),
              QRect(device.right(), t + 1, 1, h - 2)}) {
            if (!writeOpaque(painter, edge, m_border))
                painter.fillRect(edge, m_border);
        }
    } else {
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(device.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

} // namespace ui
