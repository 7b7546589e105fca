#include "ui/picture.h"

#include "ui/pixelart.h"

#include <QFile>
#include <QPixmapCache>
#include <QResource>
#include <QtEndian>

namespace ui {

namespace {

constexpr int kHeaderBytes = 20;

quint32 le32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The build stores each picture as its pixels (assets/bakepicture.cpp).
// Equal files share their pixels through Qt's pixmap cache, as QPixmap's own
// loading would.
bool read(const QString& path, QPixmap* pixmap, QPoint* hotSpot)
{
    // A built-in picture is read where it lies in the program: through
    // QFile's buffer, copying the pixels twice was a third of making them.
    QByteArray bytes;
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression) {
        bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                        qsizetype(resource.size()));
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !file.peek(4).startsWith("KPX1"))
            return false;
        bytes = file.readAll();
    }
    if (bytes.size() < kHeaderBytes || !bytes.startsWith("KPX1"))
        return false;
    const quint32 width = le32(bytes, 4), height = le32(bytes, 8);
    if (width == 0 || height == 0 || width > 4096 || height > 4096)
        return false;
    *hotSpot = QPoint(int(le32(bytes, 12)), int(le32(bytes, 16)));
    const QString key = QStringLiteral("kakuta:") + path;
    if (QPixmapCache::find(key, pixmap))
        return true;
    if (bytes.size() - kHeaderBytes < qsizetype(width) * height * 4)
        return false;
    const char* pixels = bytes.constData() + kHeaderBytes;
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        qFromLittleEndian<quint32>(pixels + qsizetype(y) * width * 4, width, image.scanLine(y));
    *pixmap = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, *pixmap);
    return true;
}

} // namespace

Picture Picture::load(const QString& path)
{
    QPixmap pixmap;
    QPoint hotSpot;
    // Any other picture file through Qt's readers.
    if (!read(path, &pixmap, &hotSpot)) {
        pixmap = QPixmap(path);
        hotSpot = QPoint();
    }
    Picture picture;
    picture.m_data = std::make_shared<const Data>(Data{pixmap, hotSpot, {}, {}});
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
