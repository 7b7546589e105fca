// Writes the fuzzer's seed corpus into the folder given: short files of each
// encoding the decoder tests read, and the hostile files the sound tests make
// (cut-off header, random bytes, not a WAV, too long).
//
//   fuzz_seeds FOLDER

#include "../sound/soundfiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    const QDir dir(QFile::decodeName(argv[1]));
    if (!dir.mkpath(QStringLiteral(".")))
        return 1;
    const auto at = [&dir](const char* name) { return dir.filePath(QLatin1String(name)); };
    bool ok = true;
    const struct {
        const char* name;
        int format;
        int rate;
        int channels;
    } tones[] = {
        {"pcm16-mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1},
        {"pcm24-stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1},
        {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1},
        {"wavex-stereo.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 44100, 2},
        {"rf64.wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 44100, 1},
        {"w64.wav", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 44100, 1},
        {"ima-adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 22050, 1},
        {"ms-adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 22050, 2},
        {"gsm.wav", SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1},
        {"ulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1},
        {"six-channels.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 6},
        {"not-a-wav.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 1},
    };
    for (const auto& t : tones)
        ok = writeTone(at(t.name), t.format, t.rate, t.channels, 0.02) && ok;

    // A header cut off after 20 bytes, as the sound tests make it.
    ok = writeTone(at("truncated-header.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 0.1) &&
         QFile::resize(at("truncated-header.wav"), 20) && ok;
    // Longer than the ten seconds the game takes, at the lowest rate.
    ok = writeTone(at("too-long.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1000, 1, 11.0) && ok;

    QFile random(at("random-bytes"));
    if (random.open(QIODevice::WriteOnly)) {
        QByteArray bytes(4096, Qt::Uninitialized);
        QRandomGenerator(42).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        ok = random.write(bytes) == bytes.size() && ok;
    } else {
        ok = false;
    }
    if (!ok)
        std::fprintf(stderr, "fuzz_seeds: could not write every seed\n");
    return ok ? 0 : 1;
}
