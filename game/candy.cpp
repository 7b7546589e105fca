#include "game/handlers.h"
#include "game/state.h"
#include "ui/form1.h"

#include <QMessageBox>
#include <QPushButton>

namespace game {

namespace {

// Cancel, Try Again, Continue, left to right as the platform shows this set,
// with no icon and no title of our own.
void showNoCandiesBox(ui::Form1& form)
{
    QMessageBox box(&form);
    box.setIcon(QMessageBox::NoIcon);
    box.setText(QStringLiteral("もう、キャンディーはありません。"));
    QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::ActionRole);
    box.addButton(QStringLiteral("再試行"), QMessageBox::ActionRole);
    box.addButton(QStringLiteral("続行"), QMessageBox::ActionRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    // The timers keep ticking meanwhile; whatever the answer, nothing follows.
    box.exec();
}

} // namespace

void onFormMouseDown(ui::Form1& form, Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    setLife(form, life(form) + 500);
    if (counterValue(form.Label9()) != 0)
        addToCounter(form.Label9(), -1);
    else
        showNoCandiesBox(form);
}

void onFormKeyPress(ui::Form1& form, int charCode)
{
    if (charCode == 's')
        setLife(form, 2000);
}

} // namespace game
