/*
 * Checks both halves of sound preparation: decoding a WAV file into float samples, and converting
 * those samples to an output's rate, channel count and sample format. The decoding tests write a
 * file with known content, read it back and compare. The conversion tests mostly build the decoded
 * sound in memory, so a failure there does not involve a file; the 16-bit test runs through both
 * halves. The tests that need a file share one path in one temporary folder, and each writes its
 * own content before decoding.
 */
#include "sound/sounddata.h"
#include "soundfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

using namespace Qt::StringLiterals;

class TestSoundData : public QObject {
    Q_OBJECT

private slots:
    void init();
    void decodes_data();
    void decodes();
    void sixteenBitsComeOutUnchanged();
    void cutOffFileKeepsWhatIsThere();
    void converts_data();
    void converts();
    void everyChannelHeard_data();
    void everyChannelHeard();

private:
    QString path() const { return m_dir.filePath(u"guha.wav"_s); }
    QTemporaryDir m_dir;
};

// Qt Test runs this before each test function and data row, and a failure here keeps that test
// from running without a folder.
void TestSoundData::init()
{
    QVERIFY(m_dir.isValid());
}

void TestSoundData::decodes_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    // Bits per sample, 0 for floats.
    QTest::addColumn<int>("bits");

    QTest::newRow("16-bit mono") << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 44100 << 1 << 16;
    QTest::newRow("24-bit stereo") << (SF_FORMAT_WAV | SF_FORMAT_PCM_24) << 48000 << 2 << 24;
    QTest::newRow("float") << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << 22050 << 1 << 0;
    QTest::newRow("8-bit") << (SF_FORMAT_WAV | SF_FORMAT_PCM_U8) << 8000 << 1 << 8;
    QTest::newRow("WAVEX 16-bit stereo")
        << (SF_FORMAT_WAVEX | SF_FORMAT_PCM_16) << 44100 << 2 << 16;
}

void TestSoundData::decodes()
{
    QFETCH(int, format);
    QFETCH(int, rate);
    QFETCH(int, channels);
    // Rounding costs up to half a step and the differing scales up to one more at full scale,
    // hence 1.5 steps: about 0.00005 for 16 bits, 0.012 for 8. Floats are stored as they are and
    // get a tiny fixed margin.
    QFETCH(int, bits);
    // libsndfile writes with a scale of 2^(bits-1) - 1 and reads with 2^(bits-1).
    const float tolerance = bits ? 1.5f / float(1 << (bits - 1)) : 1e-7f;

    const std::vector<float> written = tone(rate, channels, 0.25);
    QVERIFY(writeSoundFile(path(), format, rate, channels, written));

    QString error;
    const auto sound = sound::decodeWaveFile(path(), &error);
    QVERIFY2(sound, qPrintable(error));
    QCOMPARE(sound->sampleRate, rate);
    QCOMPARE(sound->channels, channels);
    // Must come before the loop, which indexes both vectors by the written size.
    QCOMPARE(sound->samples.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i)
        QVERIFY2(std::abs(sound->samples[i] - written[i]) <= tolerance,
                 qPrintable(QString::number(i)));
}

void TestSoundData::sixteenBitsComeOutUnchanged()
{
    // Every 16-bit value, extremes included: the output gets exactly the file's samples.
    std::vector<qint16> values;
    // Steps of 7 from -32768 end at 32766, so the upper extreme is added after the loop. The
    // counter is an int so that it can pass 32767 without wrapping.
    for (int v = -32768; v <= 32767; v += 7)
        values.push_back(qint16(v));
    values.push_back(32767);
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // Written as shorts directly: going through floats would apply the write scale of 32767 and
    // change the values before they are decoded.
    SNDFILE* sf = sf_open(QFile::encodeName(path()).constData(), SFM_WRITE, &info);
    QVERIFY(sf);
    QCOMPARE(sf_writef_short(sf, values.data(), sf_count_t(values.size())),
             sf_count_t(values.size()));
    // Closing completes the header and flushes the data, so it has to happen before the file is
    // decoded.
    sf_close(sf);

    const auto sound = sound::decodeWaveFile(path(), nullptr);
    QVERIFY(sound);
    // The way back to integers must use the same 32768 as the reading: with 32767, the sample
    // -32768 would come out as -32767.
    const sound::Pcm pcm = sound::convertSound(*sound, sound::preferredFormat(*sound));
    QVERIFY(pcm.format.sample == sound::SampleFormat::Int16);
    QCOMPARE(pcm.format.sampleRate, 44100);
    QCOMPARE(pcm.format.channels, 1);
    QCOMPARE(pcm.bytes.size(), qsizetype(values.size() * sizeof(qint16)));
    QVERIFY(std::memcmp(pcm.bytes.constData(), values.data(), size_t(pcm.bytes.size())) == 0);
}

void TestSoundData::cutOffFileKeepsWhatIsThere()
{
    // The header promises 0.25 s; the data stops after 1000 frames.
    QVERIFY(writeTone(path(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 0.25));
    QFile file(path());
    // A 44-byte header and 1000 mono frames of 2 bytes leave 2044 bytes, while the header still
    // announces 11025 frames.
    QVERIFY(file.resize(44 + 1000 * 2));

    const auto sound = sound::decodeWaveFile(path(), nullptr);
    QVERIFY(sound);
    QCOMPARE(sound->frames(), qsizetype(1000));
}

void TestSoundData::converts_data()
{
    QTest::addColumn<int>("inRate");
    QTest::addColumn<int>("inChannels");
    QTest::addColumn<int>("outRate");
    QTest::addColumn<int>("outChannels");
    // Held as an int, so the enum needs no metatype declaration; converts() casts it back.
    QTest::addColumn<int>("outFormat");

    QTest::newRow("same") << 44100 << 1 << 44100 << 1 << int(sound::SampleFormat::Int16);
    QTest::newRow("mono to stereo") << 44100 << 1 << 44100 << 2 << int(sound::SampleFormat::Int16);
    QTest::newRow("four channels to mono")
        << 48000 << 4 << 48000 << 1 << int(sound::SampleFormat::Int16);
    QTest::newRow("up to 48 kHz float")
        << 22050 << 1 << 48000 << 2 << int(sound::SampleFormat::Float);
    QTest::newRow("down to 8 kHz 8-bit")
        << 44100 << 2 << 8000 << 1 << int(sound::SampleFormat::UInt8);
    QTest::newRow("32-bit") << 44100 << 1 << 44100 << 1 << int(sound::SampleFormat::Int32);
}

void TestSoundData::converts()
{
    QFETCH(int, inRate);
    QFETCH(int, inChannels);
    QFETCH(int, outRate);
    QFETCH(int, outChannels);
    QFETCH(int, outFormat);

    sound::DecodedSound in;
    in.sampleRate = inRate;
    in.channels = inChannels;
    in.samples = tone(inRate, inChannels, 0.1);

    const sound::PcmFormat format{outRate, outChannels, sound::SampleFormat(outFormat)};
    const sound::Pcm pcm = sound::convertSound(in, format);

    // As long as the original, and the same tone in every channel.
    const qsizetype frames = pcm.bytes.size() / format.bytesPerFrame();
    // Resampling may round the length by about one output frame: 0.1 s at 8000 Hz is 800 frames,
    // give or take one.
    QVERIFY(std::abs(double(frames) / outRate - 0.1) <= 1.0 / outRate);
    float peak = 0;
    for (qsizetype i = 0; i < frames; ++i) {
        const char* frame = pcm.bytes.constData() + i * format.bytesPerFrame();
        const float first = sound::sampleValue(frame, format.sample);
        for (int c = 1; c < outChannels; ++c)
            QCOMPARE(sound::sampleValue(frame + c * format.bytesPerSample(), format.sample), first);
        peak = std::max(peak, std::abs(first));
    }
    // Equal channels alone would also pass for silence, so the level is checked too. The margin of
    // 0.02 leaves room for the 8-bit step of about 0.008, but not for a gain changed by mixing.
    QVERIFY2(std::abs(peak - 0.5f) < 0.02f, qPrintable(QString::number(peak)));
}

void TestSoundData::everyChannelHeard_data()
{
    QTest::addColumn<int>("inChannels");
    QTest::addColumn<int>("outChannels");
    // The only channel of the file that sounds.
    QTest::addColumn<int>("loud");

    // The last number counts from 0. It is 2 or more in each row, so a conversion that just kept
    // the first two channels would give silence and fail.
    QTest::newRow("third of four to stereo") << 4 << 2 << 2;
    QTest::newRow("fourth of four to stereo") << 4 << 2 << 3;
    QTest::newRow("third of four to mono") << 4 << 1 << 2;
    QTest::newRow("centre of 5.1 to stereo") << 6 << 2 << 2;
    QTest::newRow("sixth of six to stereo") << 6 << 2 << 5;
    QTest::newRow("third of three to stereo") << 3 << 2 << 2;
}

// A file with more channels than the output loses none of them.
void TestSoundData::everyChannelHeard()
{
    QFETCH(int, inChannels);
    QFETCH(int, outChannels);
    QFETCH(int, loud);

    sound::DecodedSound in;
    in.sampleRate = 44100;
    in.channels = inChannels;
    const std::vector<float> mono = tone(44100, 1, 0.1);
    // Samples are interleaved: with four channels and loud = 2, frame 1 of the tone lands at index
    // 1 * 4 + 2 = 6, and the rest stays zero.
    in.samples.assign(mono.size() * size_t(inChannels), 0.0f);
    for (size_t i = 0; i < mono.size(); ++i)
        in.samples[i * size_t(inChannels) + size_t(loud)] = mono[i];

    // Same rate as the input, so the frame count has to match exactly.
    const sound::PcmFormat format{44100, outChannels, sound::SampleFormat::Int16};
    const sound::Pcm pcm = sound::convertSound(in, format);
    QCOMPARE(pcm.frames(), qsizetype(mono.size()));
    float peak = 0;
    // Runs over the samples of all output channels; it is enough that one of them carries the
    // tone.
    for (qsizetype i = 0; i < pcm.frames() * outChannels; ++i)
        peak = std::max(
            peak, std::abs(sound::sampleValue(pcm.bytes.constData() + i * format.bytesPerSample(),
                                              format.sample)));
    // Mixed with the silent channels, so quieter, but there.
    QVERIFY2(peak > 0.1f, qPrintable(QString::number(peak)));
}

QTEST_GUILESS_MAIN(TestSoundData)
#include "tst_sounddata.moc"
