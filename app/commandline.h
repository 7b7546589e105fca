#pragma once

#include <optional>

namespace app {

// Reads the command line before the application object exists, so that
// --help and --version work without a display. Qt's own options (-platform,
// -display, -style, ...) are accepted and left in argv for QApplication.
// Returns the exit status when the program should stop here: 0 after help or
// version, 2 for an option or argument it does not know.
std::optional<int> readCommandLine(int argc, char* argv[]);

} // namespace app
