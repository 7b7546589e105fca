#pragma once

namespace ui::sprite {

// The hidden slots efg(k) whose pictures the holes take by reference.
inline constexpr int kOni = 0;
inline constexpr int kSlashedOni = 1;
inline constexpr int kBurst = 2;
inline constexpr int kMelon = 3;
inline constexpr int kSplitMelon = 4;

} // namespace ui::sprite
