#pragma once

namespace sound {

class AudioDevice;

// The one entry of the loadable sound backend: a new system device, owned by
// the caller, or null when the module was built for another caller.
inline constexpr int kSoundModuleVersion = 2;
inline constexpr char kSoundModuleEntry[] = "kakuta_make_sound_device";
using SoundModuleEntry = AudioDevice* (*)(int version);

} // namespace sound
