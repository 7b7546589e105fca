#include "sound/systemaudio.h"
#include "soundfiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The real output with a sound server (run by with_pulse.sh): whatever the
// order of calls, nothing hangs, crashes or leaks. Meant for sanitizer builds too.
class TestSoundLifecycle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void destroyWhilePlaying();
    void strikeStorm();
    void reopenWhilePlaying();
    void failedReopenSilences();
    void manyDevices();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestSoundLifecycle::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("WITH_PULSE_SINK"))
        QSKIP("needs the sound server of with_pulse.sh");
    QVERIFY(m_dir.isValid());
    QVERIFY(writeTone(path(u"mono.wav"_s), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 0.5));
    QVERIFY(writeTone(path(u"stereo.wav"_s), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 0.5));
}

void TestSoundLifecycle::destroyWhilePlaying()
{
    auto device = sound::makeSystemAudioDevice();
    QVERIFY(device->open(path(u"mono.wav"_s)));
    device->rewind();
    device->play();
    QTest::qWait(30);
    device.reset();
}

void TestSoundLifecycle::strikeStorm()
{
    auto device = sound::makeSystemAudioDevice();
    QVERIFY(device->open(path(u"mono.wav"_s)));
    for (int i = 0; i < 200; ++i) {
        device->rewind();
        device->play();
    }
    for (int i = 0; i < 50; ++i) {
        device->rewind();
        device->play();
        QTest::qWait(1);
    }
    // Without a rewind the position is wherever the sound got to.
    device->play();
    device->play();
}

void TestSoundLifecycle::reopenWhilePlaying()
{
    auto device = sound::makeSystemAudioDevice();
    QVERIFY(device->open(path(u"mono.wav"_s)));
    device->play();
    QTest::qWait(30);
    QVERIFY(device->open(path(u"stereo.wav"_s)));
    device->rewind();
    device->play();
    QTest::qWait(30);
    QVERIFY(device->open(path(u"stereo.wav"_s)));
    device->play();
}

void TestSoundLifecycle::failedReopenSilences()
{
    auto device = sound::makeSystemAudioDevice();
    QVERIFY(device->open(path(u"mono.wav"_s)));
    device->play();
    QVERIFY(!device->open(path(u"missing.wav"_s)));
    device->rewind();
    device->play();
    QTest::qWait(30);
}

void TestSoundLifecycle::manyDevices()
{
    // Each device has its own thread; they come and go independently.
    std::vector<std::unique_ptr<sound::AudioDevice>> devices;
    for (int i = 0; i < 8; ++i) {
        devices.push_back(sound::makeSystemAudioDevice());
        QVERIFY(devices.back()->open(path(i % 2 ? u"mono.wav"_s : u"stereo.wav"_s)));
        devices.back()->play();
    }
    QTest::qWait(20);
    while (!devices.empty()) {
        devices.erase(devices.begin());
        QTest::qWait(2);
    }
}

QTEST_GUILESS_MAIN(TestSoundLifecycle)
#include "tst_sound_lifecycle.moc"
