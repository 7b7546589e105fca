#pragma once

// What the monkey's two halves share: its window and its names for things.

#include "monkey.h"

#include "../sound/fakeaudiodevice.h"

#include "game/random.h"
#include "ui/form1.h"

#include <QWindow>
#include <array>

namespace monkey {

// Made like the game's own source, but from the monkey's seed, so that one
// seed replays the holes too.
class SeededRandom final : public game::RandomSource {
public:
    explicit SeededRandom(quint64 seed) : m_engine(quint32(seed ^ (seed >> 32))) {}
    float next() override { return float(m_engine() >> 8) * 0x1p-24f; }

private:
    std::mt19937 m_engine;
};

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
    explicit Game(quint64 seed) : random(seed) {}

    FakeAudioDevice* sound = nullptr;
    monkey::SeededRandom random;
    ui::Form1 form{[this] {
        auto device = std::make_unique<FakeAudioDevice>();
        sound = device.get();
        return device;
    }()};
    GameWatch watch{form, [this] { return int(sound->calls().size()); }};

    QWindow* window() { return form.windowHandle(); }
    QPoint centreOf(const QWidget& w) const { return w.mapTo(&form, w.rect().center()); }
};
