#pragma once

#include "game/random.h"
#include "game/state.h"
#include "game/wiring.h"
#include "testsupport/random.h"
#include "testsupport/sounddevices.h"
#include "ui/form1.h"

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QTest>
#include <QWindow>
#include <functional>

// Runs `act` on the window's next message box once it is up, from inside its
// own event loop.
inline void whenBoxOpens(ui::Form1& form, std::function<void(QMessageBox*)> act)
{
    QObject::connect(&form, &ui::Form1::messageBoxShown, &form, std::move(act),
                     Qt::SingleShotConnection);
}

// A window with a recording sound device, shown on the offscreen platform so
// that presses are routed and hit-tested as on a real screen.
struct GameFixture {
    testsupport::RecordingSound* sound = nullptr; // owned by the window
    testsupport::ScriptedRandom random;
    ui::Form1 form{recordingDevice(sound)};

    static std::unique_ptr<sound::AudioDevice> recordingDevice(testsupport::RecordingSound*& out)
    {
        auto device = std::make_unique<testsupport::RecordingSound>();
        out = device.get();
        return device;
    }

    void wire() { game::wireEvents(form, random); }

    [[nodiscard]] bool show()
    {
        form.show();
        form.activateWindow();
        return QTest::qWaitForWindowExposed(&form) && QTest::qWaitForWindowActive(&form);
    }

    QWindow* window() { return form.windowHandle(); }

    // The middle of a widget, in window coordinates.
    QPoint centreOf(const QWidget& widget) const
    {
        return widget.mapTo(&form, widget.rect().center());
    }

    void press(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(window(), button, {}, at);
    }
    void release(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(window(), button, {}, at);
    }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        press(at, button);
        release(at, button);
    }
    void key(char key) { QTest::keyClick(window(), key); }

    game::PlayState state() { return game::playState(form); }
    QString kills() { return form.Label3().caption(); }
    QString stage() { return form.Label7().caption(); }
    QString candies() { return form.Label9().caption(); }
    float life() { return game::life(form); }
};
