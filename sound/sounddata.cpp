/*
 * Turns the bytes of a sound file into interleaved floats, and those floats into samples an output
 * can be fed. decodeWaveFile checks the path and size, reads the file and passes the bytes to
 * decodeWave, which has libsndfile pull them through the mem* callbacks and refuses what is out of
 * bounds. convertSound then mixes channels, resamples and stores each value with writeSample. A
 * refused file gives an empty optional and a reason; a conversion that cannot be done gives a Pcm
 * without bytes. Nothing is shared between calls.
 */
#include "sound/sounddata.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sndfile.h>

namespace sound {

namespace {

// libsndfile reads from our buffer, so it never sees a path: no trouble with
// non-ASCII names on any platform, and the size was checked before reading.
struct MemoryFile {
    // Borrowed, not copied: the array has to outlive the SNDFILE handle that reads through it.
    const QByteArray* data = nullptr;
    // Stays within 0..size: memSeek refuses anything else and memRead moves it only by what it
    // copied.
    sf_count_t pos = 0;
};

sf_count_t memLength(void* user)
{
    return static_cast<MemoryFile*>(user)->data->size();
}

sf_count_t memSeek(sf_count_t offset, int whence, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t size = f->data->size();
    sf_count_t to = offset;
    if (whence == SEEK_CUR)
        to += f->pos;
    else if (whence == SEEK_END)
        to += size;
    // The end itself is a valid position. With 100 bytes, SEEK_END and -20 gives 80, while +1
    // gives 101 and fails, leaving pos as it was.
    if (to < 0 || to > size)
        return -1;
    f->pos = to;
    return to;
}

sf_count_t memRead(void* ptr, sf_count_t count, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    // Short at the end: with 100 bytes and pos at 90, a request for 16 copies 10, and the next one
    // 0.
    const sf_count_t n = std::clamp<sf_count_t>(f->data->size() - f->pos, 0, count);
    std::memcpy(ptr, f->data->constData() + f->pos, size_t(n));
    f->pos += n;
    return n;
}

sf_count_t memWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t memTell(void* user)
{
    return static_cast<MemoryFile*>(user)->pos;
}

bool isWaveContainer(int format)
{
    // The format packs container and encoding into one int; the mask leaves the container, so the
    // encoding plays no part here.
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64:
        return true;
    default:
        return false;
    }
}

std::optional<DecodedSound> fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

// Scaled by 2^(bits-1) like libsndfile's own reading, so 16-bit files come
// out bit for bit as they went in.
void writeSample(char* out, SampleFormat format, float v)
{
    switch (format) {
    case SampleFormat::UInt8: {
        // Unsigned samples are centred on 128: 0.5 becomes 192, and 1.0 would be 256, so it is
        // clamped to 255.
        const auto s = quint8(std::clamp(std::lround(v * 128.0f) + 128, 0L, 255L));
        std::memcpy(out, &s, sizeof s);
        break;
    }
    case SampleFormat::Int16: {
        const auto s = qint16(std::clamp(std::lround(v * 32768.0f), -32768L, 32767L));
        std::memcpy(out, &s, sizeof s);
        break;
    }
    case SampleFormat::Int32: {
        // llround, as 1.0 gives 2147483648 before the clamp, one more than a 32-bit long can hold.
        const auto s =
            qint32(std::clamp(std::llround(double(v) * 2147483648.0), -2147483648LL, 2147483647LL));
        std::memcpy(out, &s, sizeof s);
        break;
    }
    case SampleFormat::Float:
    default: {
        const float s = std::clamp(v, -1.0f, 1.0f);
        std::memcpy(out, &s, sizeof s);
        break;
    }
    }
}

} // namespace

std::optional<DecodedSound> decodeWaveFile(const QString& path, QString* error)
{
    // Only a regular file: opening a pipe or a device of that name could block.
    const QFileInfo info(path);
    if (!info.exists())
        return fail(error, QStringLiteral("no such file"));
    if (!info.isFile())
        return fail(error, QStringLiteral("not a file"));
    if (info.size() > kMaxSoundFileBytes)
        return fail(error, QStringLiteral("larger than %1 MB").arg(kMaxSoundFileBytes >> 20));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, file.errorString());
    // One byte over the limit is asked for, so a file that grew after the size check is refused by
    // decodeWave instead of being decoded cut short.
    return decodeWave(file.read(kMaxSoundFileBytes + 1), error);
}

std::optional<DecodedSound> decodeWave(const QByteArray& data, QString* error)
{
    if (data.isEmpty())
        return fail(error, QStringLiteral("empty file"));
    if (data.size() > kMaxSoundFileBytes)
        return fail(error, QStringLiteral("larger than %1 MB").arg(kMaxSoundFileBytes >> 20));

    MemoryFile memory{&data, 0};
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    SF_INFO sfInfo{};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &sfInfo, &memory);
    if (!sf)
        return fail(error, QStringLiteral("not a sound file"));
    // Closes the handle on every return below. Declared after memory and io, it is destroyed
    // first, so the callbacks still have their data during sf_close.
    struct Closer {
        SNDFILE* sf;
        ~Closer() { sf_close(sf); }
    } closer{sf};

    if (!isWaveContainer(sfInfo.format))
        return fail(error, QStringLiteral("not a WAV file"));
    if (sfInfo.channels < 1 || sfInfo.channels > 32 || sfInfo.samplerate < 1000 ||
        sfInfo.samplerate > 384000)
        return fail(error, QStringLiteral("unusual format"));
    // At 44100 Hz up to 441000 frames pass. Together with the channel and rate bounds this caps
    // the buffer below at 10 * 384000 * 32 samples.
    if (sfInfo.frames > sf_count_t(kMaxSoundSeconds) * sfInfo.samplerate)
        return fail(error, QStringLiteral("longer than %1 s").arg(kMaxSoundSeconds));

    DecodedSound sound;
    sound.sampleRate = sfInfo.samplerate;
    sound.channels = sfInfo.channels;
    // A header may promise more than a cut-off file holds: keep what is there.
    sound.samples.resize(size_t(std::max<sf_count_t>(sfInfo.frames, 0) * sfInfo.channels));
    const sf_count_t got = sf_readf_float(sf, sound.samples.data(), sfInfo.frames);
    // If 1000 stereo frames were promised and 600 read, 2000 values shrink to 1200; the zeros left
    // over would otherwise count as sound.
    sound.samples.resize(size_t(std::max<sf_count_t>(got, 0) * sfInfo.channels));
    if (sound.samples.empty())
        return fail(error, QStringLiteral("no samples"));
    return sound;
}

int PcmFormat::bytesPerSample() const
{
    switch (sample) {
    case SampleFormat::UInt8:
        return 1;
    case SampleFormat::Int16:
        return 2;
    case SampleFormat::Int32:
    case SampleFormat::Float:
        return 4;
    }
    return 2;
}

PcmFormat preferredFormat(const DecodedSound& sound)
{
    return {sound.sampleRate, std::min(sound.channels, 2), SampleFormat::Int16};
}

Pcm convertSound(const DecodedSound& sound, const PcmFormat& format)
{
    Pcm pcm;
    pcm.format = format;
    const int inChannels = sound.channels;
    const int outChannels = format.channels;
    const qsizetype inFrames = sound.frames();
    // Also keeps the divisions and the modulo below from meeting a zero. The caller recognises the
    // failure by the empty bytes.
    if (inChannels < 1 || outChannels < 1 || inFrames < 1 || format.sampleRate < 1)
        return pcm;

    // Input channel k goes to output k % out, each output the mean of what it
    // gets: quad's rear pair joins the front pair, a mono output hears all.
    std::vector<float> weight(size_t(outChannels), 0.0f);
    for (int k = 0; k < inChannels; ++k)
        weight[size_t(k % outChannels)] += 1.0f;

    // Input frames per output frame: 44100 to 22050 Hz gives 2, so 5 frames become ceil(2.5) = 3,
    // taken at 0, 2 and 4.
    const double step = double(sound.sampleRate) / format.sampleRate;
    const auto outFrames = qsizetype(std::ceil(double(inFrames) / step));
    const int bytesPerSample = format.bytesPerSample();
    pcm.bytes.resize(outFrames * outChannels * bytesPerSample);
    char* out = pcm.bytes.data();

    // Sample c of input frame i, mixed as the output needs it.
    auto in = [&](qsizetype i, int c) -> float {
        const float* frame = sound.samples.data() + i * inChannels;
        // Mono goes to every output; the rule below would leave all but the first silent.
        if (inChannels == 1)
            return frame[0];
        if (inChannels <= outChannels)
            return c < inChannels ? frame[c] : 0.0f;
        float sum = 0;
        // Quad to stereo: output 0 averages inputs 0 and 2, output 1 inputs 1 and 3. Dividing by
        // the count keeps the mix in the range of its inputs.
        for (int k = c; k < inChannels; k += outChannels)
            sum += frame[k];
        return sum / weight[size_t(c)];
    };

    for (qsizetype o = 0; o < outFrames; ++o) {
        // Computed afresh from o, so rounding errors do not add up. With step 0.5, o = 3 lies at
        // 1.5, halfway between frames 1 and 2; past the last frame, next equals i and its value is
        // held.
        const double at = double(o) * step;
        const auto i = std::min(qsizetype(at), inFrames - 1);
        const auto next = std::min(i + 1, inFrames - 1);
        const auto t = float(at - double(i));
        for (int c = 0; c < outChannels; ++c) {
            // At equal rates t is always 0, so samples pass through without interpolation.
            const float v = t == 0.0f ? in(i, c) : in(i, c) + (in(next, c) - in(i, c)) * t;
            writeSample(out, format.sample, v);
            out += bytesPerSample;
        }
    }
    return pcm;
}

float sampleValue(const char* sample, SampleFormat format)
{
    // Undoes writeSample's scaling, but not its clamping: 1.0 stored as UInt8 is 255 and comes
    // back as 127/128.
    switch (format) {
    case SampleFormat::UInt8: {
        quint8 s;
        std::memcpy(&s, sample, sizeof s);
        return float(int(s) - 128) / 128.0f;
    }
    case SampleFormat::Int16: {
        qint16 s;
        std::memcpy(&s, sample, sizeof s);
        return float(s) / 32768.0f;
    }
    case SampleFormat::Int32: {
        qint32 s;
        std::memcpy(&s, sample, sizeof s);
        return float(double(s) / 2147483648.0);
    }
    case SampleFormat::Float:
        break;
    }
    float s;
    std::memcpy(&s, sample, sizeof s);
    return s;
}

} // namespace sound
