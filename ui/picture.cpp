#include "ui/picture.h"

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
    picture.m_data = std::make_shared<const Data>(Data{QPixmap(path), cursorHotSpot(path), {}});
    return picture;
}

QCursor Picture::cursor() const
{
    if (!m_data)
        return QCursor(QPixmap(), 0, 0);
    if (!m_data->cursor)
        m_data->cursor.emplace(m_data->pixmap, m_data->hotSpot.x(), m_data->hotSpot.y());
    return *m_data->cursor;
}

} // namespace ui
