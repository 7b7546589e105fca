#include "game/wiring.h"

#include "game/handlers.h"
#include "ui/form1.h"

namespace game {

void wireEvents(ui::Form1& form, RandomSource& random)
{
    ui::Form1* f = &form;
    // The sound is loaded when a stage first starts, not before the window
    // shows: no hole can be struck before Start, and the first one shows at
    // Timer1's first tick.
    QObject::connect(&form.Command1(), &QPushButton::clicked, f,
                     [f] { f->MMControl1().device().prepare(); });
    QObject::connect(&form.Command1(), &QPushButton::clicked, f, [f] { onCommand1Click(*f); });
    QObject::connect(&form.Timer1(), &ui::Timer::tick, f,
                     [f, &random] { onTimer1Timer(*f, random); });
    QObject::connect(&form.Timer2(), &ui::Timer::tick, f, [f] { onTimer2Timer(*f); });
    QObject::connect(&form.Timer3(), &ui::Timer::tick, f, [f] { onTimer3Timer(*f); });
    QObject::connect(&form.Timer4(), &ui::Timer::tick, f, [f] { onTimer4Timer(*f); });
    for (int i = 0; i < ui::Form1::kHoles; ++i) {
        QObject::connect(&form.abcd(i), &ui::ImageWidget::mouseDown, f,
                         [f, i](Qt::MouseButton b) { onAbcdMouseDown(*f, i, b); });
        QObject::connect(&form.abcd(i), &ui::ImageWidget::mouseUp, f,
                         [f, i](Qt::MouseButton b) { onAbcdMouseUp(*f, i, b); });
    }
    QObject::connect(f, &ui::Form1::mouseDown, f,
                     [f](Qt::MouseButton b) { onFormMouseDown(*f, b); });
    // After a long silence the sound server is slow to start again: a moving
    // pointer gives it the time before the strike.
    QObject::connect(f, &ui::Form1::pointerMoved, f,
                     [f] { f->MMControl1().device().expectPlay(); });
    // So does a 角太 that comes up under a pointer resting on its hole.
    QObject::connect(f, &ui::Form1::holeShownUnderPointer, f,
                     [f] { f->MMControl1().device().expectPlay(); });
    QObject::connect(f, &ui::Form1::keyPress, f, [f](int code) { onFormKeyPress(*f, code); });
}

} // namespace game
