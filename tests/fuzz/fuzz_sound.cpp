// libFuzzer target for the sound loading path: a file's bytes are decoded and
// converted to every device format, as the game does with guha.wav from its
// current folder. Any crash, sanitizer report, hang or runaway allocation is a
// finding; each becomes a row of the decoder tests.

#include "sound/sounddata.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString why;
    const std::optional<sound::DecodedSound> decoded = sound::decodeWave(bytes, &why);
    if (!decoded)
        return 0;
    const sound::PcmFormat preferred = sound::preferredFormat(*decoded);
    sound::convertSound(*decoded, preferred);
    // What a device may offer instead: its own rate, channels and sample type.
    using sound::SampleFormat;
    for (const SampleFormat format :
         {SampleFormat::UInt8, SampleFormat::Int32, SampleFormat::Float})
        sound::convertSound(*decoded, {48000, 2, format});
    sound::convertSound(*decoded, {8000, 1, SampleFormat::Int16});
    return 0;
}
