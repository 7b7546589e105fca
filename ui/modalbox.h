#pragma once

class QDialog;
class QWidget;

namespace ui {

// Runs the dialog modal over its owner and returns exec()'s value. If the
// player stayed with the two (the owner or the dialog was the active window
// throughout), the owner is active with its focus again once the dialog has
// closed, as the platform the game was made for hands the activation back.
// On X with no window manager, or a minimal one, nothing else would: the
// keyboard would go nowhere until the player clicked.
int execOwned(QDialog& dialog, QWidget& owner);

} // namespace ui
