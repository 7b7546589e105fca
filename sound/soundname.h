#pragma once

namespace sound {

// How the game shows in the desktop's volume mixer: its name, and the id of
// its desktop entry, which is also the name of its installed icon.
inline constexpr char kGameName[] = "角太を斬れ";
inline constexpr char kGameId[] = KAKUTA_APP_ID;

} // namespace sound
