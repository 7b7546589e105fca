#include "sound/systemaudio.h"
#include "soundfiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

// The real output with a sound server (run by with_pulse.sh): whatever the
// order of calls, nothing hangs, crashes or leaks (also in the sanitizer
// builds), and what is heard at the server's sink is what must be: a failed
// open plays nothing, a failed reopen silences the old sound, every sound ends.
class TestSoundLifecycle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void destroyWhilePlaying();
    void strikeStorm();
    void reopenWhilePlaying();
    void reopenStorm();
    void failedReopenSilences();
    void noPlayAfterAFailedOpen();
    void everySoundEnds_data();
    void everySoundEnds();
    void aStreamLeftAloneIsCorked_data();
    void aStreamLeftAloneIsCorked();
    void manyDevices();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The loudest sample recorded over the next ms, 0 to 1. Given `from`,
    // from there on (if not negative), and `from` is moved past what was read:
    // windows that follow each other then miss nothing the recorder wrote
    // between them.
    double peakOver(int ms, qint64* from = nullptr) const;
    // Whether a 200 ms stretch of silence comes within ms.
    bool silentWithin(int ms) const;
    // Whether the tone is heard within ms.
    bool heardWithin(int ms) const;
    // Strikes until the tone is heard, for up to 10 s: a strike that finds
    // no stream ready in time is silent, not late, and a server still busy
    // with earlier streams makes new ones slowly.
    bool heardOnceReady(sound::AudioDevice& device) const;
    QTemporaryDir m_dir;
    QString m_recording;
};

namespace {

// At the sink, a tone at half scale against the digital silence of a null sink.
constexpr double kHeard = 0.2;
constexpr double kSilent = 0.01;
// From a call to its effect in the recording, with room for a slow
// (sanitizer) build.
constexpr int kLatencyMs = 400;
// A new device connects in the background, as the game's does between its
// start and the first strike; on a loaded machine, in a sanitizer build, the
// first sound can take seconds.
constexpr int kConnectMs = 500;
constexpr int kHearMs = 3000;

} // namespace

double TestSoundLifecycle::peakOver(int ms, qint64* from) const
{
    QFile file(m_recording);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const qint64 start =
        from && *from >= 0 ? *from : file.size() & ~qint64(3); // whole stereo frames
    QTest::qWait(ms);
    file.seek(start);
    QByteArray bytes = file.readAll();
    bytes.truncate(bytes.size() & ~qsizetype(3));
    if (from)
        *from = start + bytes.size();
    int peak = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto s = qint16(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8));
        peak = std::max(peak, std::abs(int(s)));
    }
    return peak / 32768.0;
}

bool TestSoundLifecycle::heardWithin(int ms) const
{
    QElapsedTimer waited;
    waited.start();
    qint64 from = -1;
    do {
        if (peakOver(100, &from) > kHeard)
            return true;
    } while (waited.elapsed() < ms);
    return false;
}

bool TestSoundLifecycle::heardOnceReady(sound::AudioDevice& device) const
{
    for (int tries = 0; tries < 10; ++tries) {
        device.rewind();
        device.play();
        if (heardWithin(1000))
            return true;
    }
    return false;
}

bool TestSoundLifecycle::silentWithin(int ms) const
{
    QElapsedTimer waited;
    waited.start();
    qint64 from = -1;
    do {
        if (peakOver(200, &from) < kSilent)
            return true;
    } while (waited.elapsed() < ms);
    return false;
}

void TestSoundLifecycle::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("WITH_PULSE_SINK"))
        QSKIP("needs the sound server of with_pulse.sh");
    m_recording = qEnvironmentVariable("WITH_SOUND_LIVE");
    QVERIFY2(QFileInfo(m_recording).size() > 0, "needs the live recording of with_pulse.sh");
    QVERIFY(m_dir.isValid());
    QVERIFY(writeTone(path(u"mono.wav"_s), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 0.5));
    QVERIFY(writeTone(path(u"stereo.wav"_s), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 0.5));
    // Long enough to be still playing when a test listens for silence.
    QVERIFY(writeTone(path(u"long.wav"_s), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 9.0));
    // Silent but for its last 2 ms. At PipeWire's own rate, so that nothing
    // smears the end; 9600 samples leave half a 256-sample graph cycle over.
    std::vector<float> tail(9600, 0.0f);
    for (size_t i = tail.size() - 96; i < tail.size(); ++i)
        tail[i] = i % 8 < 4 ? 0.5f : -0.5f;
    QVERIFY(writeSoundFile(path(u"tail.wav"_s), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, tail));
}

// What one test played has ended before the next begins.
void TestSoundLifecycle::init()
{
    QVERIFY(silentWithin(3000));
}

void TestSoundLifecycle::destroyWhilePlaying()
{
    auto device = sound::makeSystemAudioDevice();
    QVERIFY(device->open(path(u"long.wav"_s)));
    QVERIFY(heardOnceReady(*device));
    device.reset();
    QTest::qWait(kLatencyMs);
    QCOMPARE_LT(peakOver(500), kSilent);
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
    QVERIFY(heardWithin(kHearMs));
    QVERIFY(silentWithin(500 + 2 * kLatencyMs));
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
    QVERIFY(silentWithin(500 + 2 * kLatencyMs));
}

// Files of two formats in turn, each struck at once: every reopen needs a new
// stream while strikes for the old and the new one are still on their way.
// Which of them are heard depends on how fast the server makes streams; the
// device must come through it and play the next strike.
void TestSoundLifecycle::reopenStorm()
{
    auto device = sound::makeSystemAudioDevice();
    for (int i = 0; i < 80; ++i) {
        QVERIFY(device->open(path(i % 2 ? u"mono.wav"_s : u"stereo.wav"_s)));
        device->rewind();
        device->play();
        if (i % 8 == 7)
            QTest::qWait(5);
    }
    QTest::qWait(kConnectMs);
    QVERIFY(silentWithin(500 + 2 * kLatencyMs));
    // The server may still be working through the storm's streams (PipeWire
    // takes 10-50 ms for each): the device is sound if a strike is heard
    // once it has caught up.
    QVERIFY(heardOnceReady(*device));
    QVERIFY(silentWithin(500 + 2 * kLatencyMs));
    // Nor may the storm slow down the tests after it: a new device is heard.
    device.reset();
    auto fresh = sound::makeSystemAudioDevice();
    QVERIFY(fresh->open(path(u"mono.wav"_s)));
    QVERIFY(heardOnceReady(*fresh));
    QVERIFY(silentWithin(500 + 2 * kLatencyMs));
}

void TestSoundLifecycle::failedReopenSilences()
{
    auto device = sound::makeSystemAudioDevice();
    QVERIFY(device->open(path(u"long.wav"_s)));
    QVERIFY(heardOnceReady(*device));
    QVERIFY(!device->open(path(u"missing.wav"_s)));
    device->rewind();
    device->play();
    QTest::qWait(kLatencyMs);
    QCOMPARE_LT(peakOver(1000), kSilent);
}

void TestSoundLifecycle::noPlayAfterAFailedOpen()
{
    auto device = sound::makeSystemAudioDevice();
    QVERIFY(!device->open(path(u"missing.wav"_s)));
    device->rewind();
    device->play();
    QCOMPARE_LT(peakOver(1000), kSilent);
    QVERIFY(!device->open(path(u"missing.wav"_s)));
    device->play();
    QCOMPARE_LT(peakOver(500), kSilent);
}

void TestSoundLifecycle::everySoundEnds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("unheard");
    QTest::newRow("a tone") << u"mono.wav"_s << QByteArray("the sound was not heard");
    // A server that drops what a stream leaves after its last whole cycle
    // loses all of this one.
    QTest::newRow("only its last samples")
        << u"tail.wav"_s << QByteArray("the end of the sound never reached the sink");
}

void TestSoundLifecycle::everySoundEnds()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, unheard);
    auto device = sound::makeSystemAudioDevice();
    QVERIFY(device->open(path(file)));
    // The first strike only waits for the stream; the strikes after it must
    // be heard to their end. PipeWire (0.3.65 here) now and then loses the last
    // milliseconds of one sound in several, sometimes of two in a row, and
    // dropped them from every sound when the stream ran dry with nothing
    // after them: there two ends in five must be heard, every one on
    // PulseAudio.
    QVERIFY(heardOnceReady(*device));
    QVERIFY(silentWithin(500 + 2 * kLatencyMs));
    constexpr int strikes = 5;
    const int needed = qgetenv("WITH_SOUND_SERVER") == "pipewire" ? 2 : strikes;
    int heard = 0;
    for (int strike = 0; strike < strikes; ++strike) {
        device->rewind();
        device->play();
        heard += heardWithin(kHearMs) ? 1 : 0;
        QVERIFY(silentWithin(500 + 2 * kLatencyMs));
    }
    if (heard < strikes)
        qInfo("heard %d of %d", heard, strikes);
    QVERIFY2(heard >= needed, unheard.constData());
}

namespace {

// Whether the server lists a playback stream, and whether all it lists are corked.
bool streamCorked(bool* any)
{
    QProcess pactl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LC_ALL"_s, u"C"_s);
    pactl.setProcessEnvironment(env);
    pactl.start(u"pactl"_s, {u"list"_s, u"sink-inputs"_s});
    if (!pactl.waitForFinished(2000) || pactl.exitCode() != 0)
        return false;
    const QByteArray out = pactl.readAllStandardOutput();
    *any = out.contains("Corked:");
    return *any && !out.contains("Corked: no");
}

} // namespace

void TestSoundLifecycle::aStreamLeftAloneIsCorked_data()
{
    QTest::addColumn<bool>("struck");
    QTest::addColumn<bool>("moved"); // the pointer moved, with no strike
    QTest::newRow("never struck") << false << false;
    QTest::newRow("after a sound") << true << false;
    QTest::newRow("after the pointer moved") << false << true;
}

// A silent game costs the server nothing: its stream is corked some seconds
// after it was made or last played, and a strike then is still heard. Under
// PipeWire, which is slow to start a corked stream, a moving pointer starts
// it ahead of the strike, for a while only.
void TestSoundLifecycle::aStreamLeftAloneIsCorked()
{
    QFETCH(bool, struck);
    QFETCH(bool, moved);
#if defined(__SANITIZE_THREAD__)
    QSKIP("asks pactl, and ThreadSanitizer ends a threaded process that starts one");
#endif
    auto device = sound::makeSystemAudioDevice();
    QVERIFY(device->open(path(u"mono.wav"_s)));
    bool any = false;
    QTRY_VERIFY_WITH_TIMEOUT((streamCorked(&any), any), 10000);
    if (struck) {
        device->rewind();
        device->play();
        QVERIFY(heardWithin(kHearMs));
    }
    QTRY_VERIFY2_WITH_TIMEOUT(streamCorked(&any), "the stream was never corked", 30000);
    if (moved) {
        device->expectPlay();
        if (qgetenv("WITH_SOUND_SERVER") == "pipewire") {
            QTRY_VERIFY2_WITH_TIMEOUT(!streamCorked(&any) && any, "not started", 5000);
            QVERIFY(silentWithin(2 * kLatencyMs));
            QTRY_VERIFY2_WITH_TIMEOUT(streamCorked(&any), "never corked again", 30000);
        } else {
            // PulseAudio starts a corked stream at once.
            QTest::qWait(kLatencyMs);
            QVERIFY(streamCorked(&any));
        }
    }
    device->rewind();
    device->play();
    QVERIFY(heardWithin(kHearMs));
    QVERIFY(silentWithin(500 + 2 * kLatencyMs));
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
    QVERIFY(silentWithin(2 * kLatencyMs));
}

QTEST_GUILESS_MAIN(TestSoundLifecycle)
#include "tst_sound_lifecycle.moc"
