/*
 * Ticks change what the holes show and drain life, and Timer4 ends the game once life runs low.
 */
#include "game/handlers.h"
#include "game/random.h"
#include "game/rules.h"
#include "game/state.h"
#include "ui/form1.h"
#include "ui/sprites.h"

namespace game {

void onTimer1Timer(ui::Form1& form, RandomSource& random)
{
    ui::ImageWidget& hole = form.abcd(holeFor(random.next()));
    // A draw of 0.5 picks hole 6, and drawing it again hides it.
    hole.setVisible(hole.isHidden());
    hole.setPicture(form.efg(ui::sprite::kOni).picture());
}

void onTimer2Timer(ui::Form1& form)
{
    form.abcd(0).setPicture(form.efg(ui::sprite::kMelon).picture());
}

void onTimer3Timer(ui::Form1& form)
{
    form.abcd(0).setPicture(form.efg(ui::sprite::kBurst).picture());
    setLife(form, life(form) - rules::kDrain);
}

void onTimer4Timer(ui::Form1& form)
{
    // With no life gained, 2000 falls to 80 after 32 drains, the first value to pass this test.
    if (life(form) <= rules::kLastLife)
        gameOver(form);
}

} // namespace game
