#pragma once

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace ui {

// A shared handle to one picture object. Two handles are equal only when they
// name the same object: the game tells sprites apart by identity, and two
// loads of the same image are two different pictures.
class Picture {
public:
    Picture() = default;

    // Every call makes a new picture object. The game's own pictures are
    // stored as their pixels by the build; any other image file is read too.
    static Picture load(const QString& path);

    bool isNull() const { return !m_data; }
    QPixmap pixmap() const { return m_data ? m_data->pixmap : QPixmap(); }
    QSize size() const { return m_data ? m_data->pixmap.size() : QSize(); }
    // Where a cursor picture points; (0, 0) for anything else.
    QPoint hotSpot() const { return m_data ? m_data->hotSpot : QPoint(); }
    // The picture as a mouse pointer at hotSpot(), drawn for the given
    // device-pixel ratio by scalePixelArt, made once per ratio: a new QCursor
    // converts the pixmap to a mask each time, most of a strike's cost.
    QCursor cursor(qreal devicePixelRatio = 1) const;
    // The picture drawn into deviceSize device pixels by scalePixelArt,
    // premultiplied for quick painting; the last size is kept.
    QImage scaled(QSize deviceSize) const;

    friend bool operator==(const Picture& a, const Picture& b) { return a.m_data == b.m_data; }

private:
    struct Data {
        QPixmap pixmap;
        QPoint hotSpot;
        mutable std::vector<std::pair<qreal, QCursor>> cursors;
        mutable QImage scaled;
    };
    std::shared_ptr<const Data> m_data;
};

} // namespace ui
