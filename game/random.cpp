#include "game/random.h"

#include <cmath>

namespace game {

SystemRandom::SystemRandom() : m_engine(std::random_device{}()) {}

float SystemRandom::next()
{
    // 24 random bits fill a float's mantissa exactly; generate_canonical can
    // round up to 1.0 on some libraries.
    return static_cast<float>(m_engine() >> 8) * 0x1p-24f;
}

int holeFor(float r)
{
    // A float times 13 is exact in double precision.
    return static_cast<int>(std::floor(static_cast<double>(r) * 13.0));
}

} // namespace game
