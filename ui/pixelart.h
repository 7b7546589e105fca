#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTransform>

namespace ui {

// Pixel art at any device-pixel ratio. A whole factor repeats every source
// pixel as an exact square. A fractional one goes up to the whole factor
// above without smoothing and then smoothly down to the device size: every
// source pixel keeps the same footprint, and an edge blurs by at most one
// device pixel, where nearest-neighbour alone would make pixels one or two
// device pixels wide at random.
QImage scalePixelArt(const QImage& source, QSize deviceSize);

// The device pixels a widget's rectangle covers, its edges rounded to the
// nearest pixel boundary as the backing store clips it.
QRect devicePixelRect(const QTransform& toDevice, const QRect& logical);

// The 32-bit picture (in QRgb layout) the painter paints into, where writing
// opaque pixels straight into it gives what the painter would: it maps its
// pixels one to one and has no clip or opacity of its own, and draws over
// what is there (or, given `replaces`, may also replace it). `pieces` are
// then the parts of `device` within the painter's system clip and the
// picture. Null otherwise.
QImage* directPixels(QPainter& painter, const QRect& device, bool replaces, QRegion* pieces);

// Fills these device pixels with an opaque colour by writing it straight
// into the 32-bit picture the painter paints into, within the painter's
// system clip: the pixels of QPainter::fillRect, without its span by span
// fill of a clip cut into pieces. False, and nothing drawn, where that is not
// exact (a painter that maps its pixels other than one to one, a clip or
// mode of its own, a colour that is not opaque, another kind of device).
bool writeOpaque(QPainter& painter, const QRect& device, QColor colour);

} // namespace ui
