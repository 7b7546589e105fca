#pragma once

#include <QString>

namespace ui {
class Form1;
class Label;
} // namespace ui

namespace game {

// Counters are label texts: read the number, add in double precision, write
// back the shortest decimal text.
double counterValue(const ui::Label& label);
void addToCounter(ui::Label& label, double delta);
QString counterText(double value);

// Life is the width of the life bar, in twips.
float life(ui::Form1& form);
void setLife(ui::Form1& form, float value);

enum class PlayState { Ready, Playing, Cleared, Over, Inconsistent };
// The state as the widgets show it; Inconsistent should never be seen.
PlayState playState(ui::Form1& form);

} // namespace game
