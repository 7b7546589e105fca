// Turns a picture file (GIF, ICO, CUR) into the pixels the game loads as they
// are: no image plugin to load and no decoding before the first frame.
//   bakepicture IN OUT
// OUT: "KPX1", then width, height and the cursor's hot spot (x, y; 0, 0 for
// anything but a cursor), each a little-endian 32-bit number, then the
// premultiplied ARGB32 pixels row by row, little-endian.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <cstdio>

namespace {

quint16 le16(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// Qt reads cursor files as images but drops their hot spot: it is in the first
// directory entry.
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

void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bakepicture IN OUT\n");
        return 2;
    }
    const QString in = QString::fromLocal8Bit(argv[1]);
    const QImage image = QImage(in).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        std::fprintf(stderr, "bakepicture: cannot read %s\n", argv[1]);
        return 1;
    }
    const QPoint hotSpot = cursorHotSpot(in);
    QByteArray out("KPX1");
    put32(out, quint32(image.width()));
    put32(out, quint32(image.height()));
    put32(out, quint32(hotSpot.x()));
    put32(out, quint32(hotSpot.y()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            put32(out, row[x]);
    }
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "bakepicture: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
