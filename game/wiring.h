#pragma once

namespace ui {
class Form1;
}

namespace game {

class RandomSource;

// Connects every widget event of the window to its handler. The random
// source must outlive the window.
void wireEvents(ui::Form1& form, RandomSource& random);

} // namespace game
