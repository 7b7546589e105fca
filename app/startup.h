#pragma once

namespace app {

// Qt's messages while the application connects to the display are held
// back: a failure there ends in a fatal message, which becomes one line that
// names what failed instead of an abort.
void beginConnecting();
void endConnecting();

// False, after one line that says why, when the screen cannot show the game.
bool screenIsUsable();

} // namespace app
