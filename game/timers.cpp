#include "game/handlers.h"
#include "game/random.h"
#include "game/state.h"
#include "ui/form1.h"

namespace game {

void onTimer1Timer(ui::Form1& form, RandomSource& random)
{
    ui::ImageWidget& hole = form.abcd(holeFor(random.next()));
    hole.setVisible(hole.isHidden());
    hole.setPicture(form.efg(0).picture());
}

void onTimer2Timer(ui::Form1& form)
{
    form.abcd(0).setPicture(form.efg(3).picture());
}

void onTimer3Timer(ui::Form1& form)
{
    form.abcd(0).setPicture(form.efg(2).picture());
    setLife(form, life(form) - 60);
}

void onTimer4Timer(ui::Form1& form)
{
    if (life(form) <= 90)
        gameOver(form);
}

} // namespace game
