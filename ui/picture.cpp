#include "ui/picture.h"

#include "ui/pixelart.h"

#include <QFile>

namespace ui {

namespace {

quint16 le16(const QByteArray& bytes, int at)
{
    return static_cast<quint16>(static_cast<quint8>(bytes[at]) |
                                (static_cast<quint8>(bytes[at + 1]) << 8));
}

// Qt reads cursor files as images but drops their hot spot, so take it from
// the first directory entry ourselves.
QPoint cursorHotSpot(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(14);
    if (head.size() < 14 || le16(head, 0) != 0 || le16(head, 2) != 2)
        return {};
    return {le16(head, 10), le16(head, 12)};
}

} // namespace

Picture Picture::load(const QString& path)
{
    Picture picture;
    picture.m_data = std::make_shared<const Data>(Data{QPixmap(path), cursorHotSpot(path), {}, {}});
    return picture;
}

QCursor Picture::cursor(qreal devicePixelRatio) const
{
    if (!m_data)
        return QCursor(QPixmap(), 0, 0);
    for (const auto& [ratio, cursor] : m_data->cursors) {
        if (ratio == devicePixelRatio)
            return cursor;
    }
    const QSize deviceSize = (QSizeF(m_data->pixmap.size()) * devicePixelRatio).toSize();
    QPixmap pixmap = devicePixelRatio == 1
                         ? m_data->pixmap
                         : QPixmap::fromImage(scalePixelArt(m_data->pixmap.toImage(), deviceSize));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // The platforms take the hot spot in the pixmap's own pixels.
    const QPoint hotSpot = (QPointF(m_data->hotSpot) * devicePixelRatio).toPoint();
    m_data->cursors.emplace_back(devicePixelRatio, QCursor(pixmap, hotSpot.x(), hotSpot.y()));
    return m_data->cursors.back().second;
}

QImage Picture::scaled(QSize deviceSize) const
{
    if (!m_data)
        return {};
    if (m_data->scaled.size() != deviceSize) {
        m_data->scaled = scalePixelArt(m_data->pixmap.toImage(), deviceSize)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return m_data->scaled;
}

} // namespace ui
