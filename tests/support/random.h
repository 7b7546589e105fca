#pragma once

#include "game/random.h"

#include <QList>
#include <random>

namespace testsupport {

// Hands out the numbers a test scripted, then 0.
class ScriptedRandom final : public game::RandomSource {
public:
    QList<float> numbers;
    float next() override { return numbers.isEmpty() ? 0.0f : numbers.takeFirst(); }
};

// The game's own kind of source from a fixed seed, so that a run replays.
class SeededRandom final : public game::RandomSource {
public:
    explicit SeededRandom(quint32 seed = 1) : m_engine(seed) {}
    float next() override { return game::unitFloat(m_engine()); }

private:
    std::mt19937 m_engine;
};

// Always the same number, so the same hole until told another.
class FixedRandom final : public game::RandomSource {
public:
    explicit FixedRandom(float r = 0) : value(r) {}
    // The middle of the numbers that pick the hole.
    void pickHole(int hole) { value = (float(hole) + 0.5f) / 13.0f; }
    float next() override { return value; }

    float value;
};

} // namespace testsupport
