#pragma once

namespace game::rules {

// Life is the width of the life bar in twips, summed in single precision.
inline constexpr float kFullLife = 2000;  // the start, and what the "s" key sets
inline constexpr float kCandyLife = 500;  // each right press on the window
inline constexpr float kMelonLife = 1000; // striking the melon
inline constexpr float kDrain = 60;       // each Timer3 tick
inline constexpr float kLastLife = 90;    // Timer4 ends the game at or below it

inline constexpr int kKillsToClear = 100;
inline constexpr int kCandies = 10; // for the whole game, never given back

} // namespace game::rules
