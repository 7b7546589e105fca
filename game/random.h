#pragma once

#include <random>

namespace game {

// Where the enemies come from: uniform numbers r with 0 <= r < 1.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual float next() = 0;
};

// Seeded once from the system, so that each game differs.
class SystemRandom final : public RandomSource {
public:
    SystemRandom();
    float next() override;

private:
    std::mt19937 m_engine;
};

// A number in [0, 1) from a 32-bit engine's word: its top 24 bits fill a
// float's mantissa exactly, where generate_canonical can round up to 1.0 on
// some libraries.
float unitFloat(std::mt19937::result_type word);

// The hole a number picks: floor(r * 13), taken exactly so that the largest
// float below 1 still lands in hole 12.
int holeFor(float r);

} // namespace game
