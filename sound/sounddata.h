#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

class QAudioDevice;

namespace sound {

// A waveform file decoded to interleaved floats in [-1, 1].
struct DecodedSound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;

    qsizetype frames() const { return channels ? qsizetype(samples.size()) / channels : 0; }
};

// Samples ready to write to an output as they are.
struct Pcm {
    QAudioFormat format;
    QByteArray bytes;
};

// Whole sounds are kept in memory; a strike sound is short, so anything
// bigger than this is a mistake and is refused rather than loaded.
inline constexpr qint64 kMaxSoundFileBytes = 16 * 1024 * 1024;
inline constexpr int kMaxSoundSeconds = 10;

// Reads a WAV file (any encoding libsndfile decodes inside WAV, WAVEX, RF64
// or W64). On failure returns nothing and sets *error to a short reason.
std::optional<DecodedSound> decodeWaveFile(const QString& path, QString* error);

// The format to hand to the output: the file's own rate and channels (at
// most two) as 16-bit, unless the device refuses that; then its preferred one.
QAudioFormat outputFormatFor(const DecodedSound& sound, const QAudioDevice& device);

// Converts to the given format: linear resampling, channels mixed down or
// copied, samples clipped.
Pcm convertSound(const DecodedSound& sound, const QAudioFormat& format);

} // namespace sound
