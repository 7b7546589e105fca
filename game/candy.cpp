/*
 * Right presses on the window add life and use up candies, and one key resets the bar.
 */
#include "game/handlers.h"
#include "game/rules.h"
#include "game/state.h"
#include "ui/form1.h"

namespace game {

void onFormMouseDown(ui::Form1& form, Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    setLife(form, life(form) + rules::kCandyLife);
    if (counterValue(form.Label9()) != 0)
        addToCounter(form.Label9(), -1);
    else
        // Whichever button closes it, nothing follows.
        form.msgBox(QStringLiteral("もう、キャンディーはありません。"),
                    ui::MsgBoxStyle::CancelTryAgainContinue);
}

void onFormKeyPress(ui::Form1& form, int charCode)
{
    // This sets life rather than adding to it, so a bar at 2500 drops back to 2000.
    if (charCode == 's')
        setLife(form, rules::kFullLife);
}

} // namespace game
