#include "sound/soundmodule.h"

#include "sound/systemaudio.h"

extern "C" __attribute__((visibility("default"))) sound::AudioDevice*
kakuta_make_sound_device(int version)
{
    if (version != sound::kSoundModuleVersion)
        return nullptr;
    return sound::makeSystemAudioDevice().release();
}

namespace {
// Checked against the declared type, so that the two sides cannot drift.
[[maybe_unused]] constexpr sound::SoundModuleEntry kEntry = &kakuta_make_sound_device;
} // namespace
