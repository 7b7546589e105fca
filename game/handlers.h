#pragma once

#include <Qt>

namespace ui {
class Form1;
}

namespace game {

class RandomSource;

// One handler per widget event. Each reads the widgets, acts and writes back;
// nothing is kept between events.

// Stage flow.
void onCommand1Click(ui::Form1& form); // Start
void clearStage(ui::Form1& form);
void gameOver(ui::Form1& form);

// Timed events.
void onTimer1Timer(ui::Form1& form, RandomSource& random);
void onTimer2Timer(ui::Form1& form);
void onTimer3Timer(ui::Form1& form);
void onTimer4Timer(ui::Form1& form);

// Striking the holes, and the sound they make.
void onFormLoad(ui::Form1& form);
void onAbcdMouseDown(ui::Form1& form, int index, Qt::MouseButton button);
void onAbcdMouseUp(ui::Form1& form, int index, Qt::MouseButton button);

// Candies and the life key.
void onFormMouseDown(ui::Form1& form, Qt::MouseButton button);
void onFormKeyPress(ui::Form1& form, int charCode);

} // namespace game
