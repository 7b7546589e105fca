#include "game/handlers.h"
#include "game/rules.h"
#include "game/state.h"
#include "ui/form1.h"
#include "ui/sprites.h"

namespace game {

void onFormLoad(ui::Form1& form)
{
    form.MMControl1().setFileName(QStringLiteral("guha.wav"));
    form.MMControl1().setCommand(QStringLiteral("open"));
}

void onAbcdMouseDown(ui::Form1& form, int index, Qt::MouseButton)
{
    ui::ImageWidget& hole = form.abcd(index);
    if (hole.picture() == form.efg(ui::sprite::kMelon).picture()) {
        setLife(form, life(form) + rules::kMelonLife);
        hole.setPicture(form.efg(ui::sprite::kSplitMelon).picture());
    } else {
        hole.setPicture(form.efg(ui::sprite::kSlashedOni).picture());
        addToCounter(form.Label3(), 1);
        form.MMControl1().setCommand(QStringLiteral("prev"));
        form.MMControl1().setCommand(QStringLiteral("play"));
    }
    form.setMouseIcon(form.Picture4().picture());
}

void onAbcdMouseUp(ui::Form1& form, int index, Qt::MouseButton)
{
    ui::ImageWidget& hole = form.abcd(index);
    if (hole.picture() == form.efg(ui::sprite::kSlashedOni).picture())
        hole.hide();
    // At or past 100: a chord of buttons on one hole counts twice before any
    // release, and an exact test would then never clear the stage. Only while
    // the stage is played: the chord's other release comes to the hole too,
    // still finds 100 or more, and must not clear a second time.
    if (counterValue(form.Label3()) >= rules::kKillsToClear &&
        playState(form) == PlayState::Playing)
        clearStage(form);
    if (form.mouseIcon() == form.Picture4().picture())
        form.setMouseIcon(form.Picture5().picture());
}

} // namespace game
