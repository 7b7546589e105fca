/*
 * Moves the game between stages by switching the timers, holes, Start button and banner together,
 * in combinations that playState can read back.
 */
#include "game/handlers.h"
#include "game/state.h"
#include "ui/banner.h"
#include "ui/form1.h"

namespace game {

namespace {

void enableTimers(ui::Form1& form, bool enabled)
{
    form.Timer1().setEnabled(enabled);
    form.Timer2().setEnabled(enabled);
    form.Timer3().setEnabled(enabled);
    form.Timer4().setEnabled(enabled);
}

void hideHoles(ui::Form1& form)
{
    for (int i = 0; i < ui::Form1::kHoles; ++i)
        form.abcd(i).hide();
}

} // namespace

void onCommand1Click(ui::Form1& form)
{
    enableTimers(form, true);
    form.Command1().hide();
    // Only the kill count restarts here; life and candies carry over from the stage before.
    form.Label3().setCaption(counterText(0));
    if (!form.Label1().isHidden())
        form.Label1().hide();
}

void clearStage(ui::Form1& form)
{
    enableTimers(form, false);
    form.Command1().show();
    form.Label1().show();
    addToCounter(form.Label7(), 1);
    hideHoles(form);
}

void gameOver(ui::Form1& form)
{
    // Start is not shown again, unlike after a cleared stage, so the button cannot begin another
    // one.
    hideHoles(form);
    enableTimers(form, false);
    form.Label1().show();
    form.Label1().setCaption(QString::fromUtf16(ui::kGameOver));
}

} // namespace game
