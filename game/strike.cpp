#include "game/handlers.h"
#include "game/state.h"
#include "ui/form1.h"

namespace game {

void onFormLoad(ui::Form1& form)
{
    form.MMControl1().setFileName(QStringLiteral("guha.wav"));
    form.MMControl1().setCommand(QStringLiteral("open"));
}

void onAbcdMouseDown(ui::Form1& form, int index, Qt::MouseButton)
{
    ui::ImageWidget& hole = form.abcd(index);
    if (hole.picture() == form.efg(3).picture()) {
        setLife(form, life(form) + 1000);
        hole.setPicture(form.efg(4).picture());
    } else {
        hole.setPicture(form.efg(1).picture());
        addToCounter(form.Label3(), 1);
        form.MMControl1().setCommand(QStringLiteral("prev"));
        form.MMControl1().setCommand(QStringLiteral("play"));
    }
    form.setMouseIcon(form.Picture4().picture());
}

void onAbcdMouseUp(ui::Form1& form, int index, Qt::MouseButton)
{
    ui::ImageWidget& hole = form.abcd(index);
    if (hole.picture() == form.efg(1).picture())
        hole.hide();
    // At or past 100: a chord of buttons on one hole counts twice before any
    // release, and an exact test would then never clear the stage.
    if (counterValue(form.Label3()) >= 100)
        clearStage(form);
    if (form.mouseIcon() == form.Picture4().picture())
        form.setMouseIcon(form.Picture5().picture());
}

} // namespace game
