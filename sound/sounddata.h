#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace sound {

// A waveform file decoded to interleaved floats in [-1, 1].
struct DecodedSound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;

    qsizetype frames() const { return channels ? qsizetype(samples.size()) / channels : 0; }
};

enum class SampleFormat { UInt8, Int16, Int32, Float };

// What an output is fed: interleaved samples, native byte order. Kept free of
// any audio library so that every backend shares the conversion.
struct PcmFormat {
    int sampleRate = 0;
    int channels = 0;
    SampleFormat sample = SampleFormat::Int16;

    int bytesPerSample() const;
    int bytesPerFrame() const { return bytesPerSample() * channels; }
    qint64 bytesForMs(qint64 ms) const { return ms * sampleRate / 1000 * bytesPerFrame(); }
    bool operator==(const PcmFormat&) const = default;
};

// Samples ready to write to an output as they are.
struct Pcm {
    PcmFormat format;
    QByteArray bytes;

    qsizetype frames() const
    {
        return format.bytesPerFrame() ? bytes.size() / format.bytesPerFrame() : 0;
    }
};

// Whole sounds are kept in memory; a strike sound is short, so anything
// bigger than this is a mistake and is refused rather than loaded.
inline constexpr qint64 kMaxSoundFileBytes = 16 * 1024 * 1024;
inline constexpr int kMaxSoundSeconds = 10;

// Reads a WAV file (any encoding libsndfile decodes inside WAV, WAVEX, RF64
// or W64). On failure returns nothing and sets *error to a short reason.
std::optional<DecodedSound> decodeWaveFile(const QString& path, QString* error);
// The same for a file's bytes, from wherever they came.
std::optional<DecodedSound> decodeWave(const QByteArray& data, QString* error);

// The format asked of an output first: the file's own rate and channels (at
// most two; any server takes those) as 16-bit.
PcmFormat preferredFormat(const DecodedSound& sound);

// Converts to the given format: linear resampling, samples clipped. Fewer
// output channels than the file has get every channel mixed in, none dropped.
Pcm convertSound(const DecodedSound& sound, const PcmFormat& format);

// One sample as a float in [-1, 1], for checks.
float sampleValue(const char* sample, SampleFormat format);

} // namespace sound
