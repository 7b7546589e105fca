/*
 * Synthesises test audio in memory and encodes it to disk: the samples tone() builds go straight
 * to writeSoundFile(), with one rate and channel count passed to both so that the interleaving
 * matches the header.
 */
#pragma once

#include <QFile>
#include <QString>
#include <cmath>
#include <numbers>
#include <sndfile.h>
#include <vector>

// Writes a sound file with libsndfile: a 440 Hz tone at half scale, or the
// given interleaved samples. Returns false if libsndfile refuses.
inline bool writeSoundFile(const QString& path, int format, int rate, int channels,
                           const std::vector<float>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* sf = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!sf)
        return false;
    // libsndfile counts frames, one sample per channel; an incomplete last frame is dropped, so 5
    // stereo samples give 2 frames.
    const sf_count_t frames = sf_count_t(samples.size()) / channels;
    const bool ok = sf_writef_float(sf, samples.data(), frames) == frames;
    sf_close(sf);
    return ok;
}

inline std::vector<float> tone(int rate, int channels, double seconds)
{
    // Rounds to the nearest frame: 0.1 s at 11025 Hz is 1102.5, hence 1103 frames.
    const auto frames = size_t(std::lround(rate * seconds));
    std::vector<float> samples(frames * size_t(channels));
    // Each channel carries the same value; in stereo, frame 1 fills samples[2] and samples[3].
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * size_t(channels) + size_t(c)] =
                float(0.5 * std::sin(2 * std::numbers::pi * 440.0 * double(i) / rate));
    return samples;
}

inline bool writeTone(const QString& path, int format, int rate, int channels, double seconds)
{
    return writeSoundFile(path, format, rate, channels, tone(rate, channels, seconds));
}
