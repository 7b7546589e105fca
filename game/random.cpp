#include "game/random.h"

#include <cmath>

namespace game {

SystemRandom::SystemRandom() : m_engine(std::random_device{}()) {}

float SystemRandom::next()
{
    return unitFloat(m_engine());
}

float unitFloat(std::mt19937::result_type word)
{
    return static_cast<float>(word >> 8) * 0x1p-24f;
}

int holeFor(float r)
{
    // A float times 13 is exact in double precision.
    return static_cast<int>(std::floor(static_cast<double>(r) * 13.0));
}

} // namespace game
