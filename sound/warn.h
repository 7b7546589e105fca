#pragma once

#include <QString>

namespace sound {

// One line at most per process, however many things fail how often: the game
// is fully playable without sound.
void warnOnce(const QString& what);

} // namespace sound
