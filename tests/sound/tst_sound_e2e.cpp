#include "game/handlers.h"
#include "game/wiring.h"
#include "sound/systemaudio.h"
#include "testsupport/random.h"
#include "ui/form1.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// Strikes two holes of the real game through the window, the second while
// the first strike still sounds, with the real sound output. Run by
// with_pulse.sh, whose check (check_recording.sh) then looks for the sound at
// the sink: its length there is the file's plus the time between the strikes.
class TestSoundEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void strikeTwice();
};

// The game makes its stream as soon as it is connected.
bool serverHasStream()
{
    QProcess pactl;
    pactl.start(u"pactl"_s, {u"list"_s, u"short"_s, u"sink-inputs"_s});
    return pactl.waitForFinished(2000) && pactl.exitCode() == 0 &&
           !pactl.readAllStandardOutput().trimmed().isEmpty();
}

// Keep in step with the check's expected extra length.
constexpr int kRestartAfterMs = 150;

void TestSoundEndToEnd::strikeTwice()
{
    if (qEnvironmentVariableIsEmpty("WITH_PULSE_RECORDING"))
        QSKIP("needs the sound server of with_pulse.sh");
    QVERIFY2(QFileInfo::exists(u"guha.wav"_s), "run in the folder that holds guha.wav");

    testsupport::FixedRandom random; // always hole 0
    ui::Form1 form(sound::makeSystemAudioDevice());
    game::wireEvents(form, random);
    game::onFormLoad(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The sound connects in the background, and a strike before it is ready
    // is silent; no player strikes this soon after the window appears. On a
    // loaded machine connecting can take longer than any fixed wait.
    QTRY_VERIFY2_WITH_TIMEOUT(serverHasStream(), "the game's stream never reached the server",
                              10000);
    QTest::qWait(100);
    game::onCommand1Click(form);
    form.Timer1().setEnabled(false); // no hole may vanish under the pointer

    auto strike = [&form](int hole) {
        ui::ImageWidget& target = form.abcd(hole);
        target.show();
        const QPoint at = target.mapTo(&form, target.rect().center());
        QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, at);
    };
    strike(3);
    QTest::qWait(kRestartAfterMs);
    strike(8);
    QCOMPARE(form.Label3().caption(), u"2"_s);
    // The whole sound and some silence, then the device closes with the test.
    QTest::qWait(1200);
}

QTEST_MAIN(TestSoundEndToEnd)
#include "tst_sound_e2e.moc"
