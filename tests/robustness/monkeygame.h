#pragma once

// What the monkey's two halves share: its window and its names for things.

#include "monkey.h"

#include "testsupport/random.h"
#include "testsupport/sounddevices.h"
#include "testsupport/virtualclock.h"
#include "ui/form1.h"

#include <QWindow>
#include <array>

namespace monkey {

inline constexpr std::array<Qt::MouseButton, 3> kButtons{Qt::LeftButton, Qt::RightButton,
                                                         Qt::MiddleButton};

inline QLatin1String buttonName(Qt::MouseButton b)
{
    return QLatin1String(b == Qt::LeftButton ? "left" : b == Qt::RightButton ? "right" : "middle");
}

inline QString at(QPoint p)
{
    return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
}

} // namespace monkey

struct Monkey::Game {
    // From the monkey's seed, so that one seed replays the holes too.
    explicit Game(quint64 seed) : random(quint32(seed ^ (seed >> 32))) {}

    testsupport::RecordingSound* sound = nullptr;
    testsupport::SeededRandom random;
    ui::Form1 form{[this] {
        auto device = std::make_unique<testsupport::RecordingSound>();
        sound = device.get();
        return device;
    }()};
    GameWatch watch{form, [this] { return int(sound->calls().size()); }};
    testsupport::VirtualClock clock{form};

    QWindow* window() { return form.windowHandle(); }
    QPoint centreOf(const QWidget& w) const { return w.mapTo(&form, w.rect().center()); }
};
