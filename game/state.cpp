/*
 * Keeps the game's state in the widgets themselves: counters are parsed from label captions and
 * written back, life is the bar's width, and the play state is worked out from what is enabled and
 * visible.
 */
#include "game/state.h"

#include "ui/banner.h"
#include "ui/form1.h"

#include <QLocale>

namespace game {

double counterValue(const ui::Label& label)
{
    // A caption that is not a number, an empty one included, reads as 0.
    return label.caption().toDouble();
}

QString counterText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

void addToCounter(ui::Label& label, double delta)
{
    label.setCaption(counterText(counterValue(label) + delta));
}

float life(ui::Form1& form)
{
    return form.Shape5().twipWidth();
}

void setLife(ui::Form1& form, float value)
{
    form.Shape5().setTwipWidth(value);
}

PlayState playState(ui::Form1& form)
{
    const bool t1 = form.Timer1().enabled();
    // Both flags are false when only some timers run, and such a mix ends as Inconsistent.
    const bool timersOn =
        t1 && form.Timer2().enabled() && form.Timer3().enabled() && form.Timer4().enabled();
    const bool timersOff =
        !t1 && !form.Timer2().enabled() && !form.Timer3().enabled() && !form.Timer4().enabled();
    bool anyHole = false;
    for (int i = 0; i < ui::Form1::kHoles; ++i)
        anyHole = anyHole || !form.abcd(i).isHidden();
    const bool button = !form.Command1().isHidden();
    const bool banner = !form.Label1().isHidden();
    const QString caption = form.Label1().caption();
    const QString lament = QString::fromUtf16(ui::kLament);

    // Holes are not checked here, because they come and go during play.
    if (timersOn && !button && !banner)
        return PlayState::Playing;
    if (!timersOff || anyHole)
        return PlayState::Inconsistent;
    // Ready and Cleared share a caption and differ only in whether the banner shows.
    if (button && !banner && caption == lament)
        return PlayState::Ready;
    if (button && banner && caption == lament)
        return PlayState::Cleared;
    if (!button && banner && caption == QString::fromUtf16(ui::kGameOver))
        return PlayState::Over;
    return PlayState::Inconsistent;
}

} // namespace game
