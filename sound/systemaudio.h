#pragma once

#include "sound/audiodevice.h"

#include <memory>

namespace sound {

// The real backend: the platform's default audio output.
std::unique_ptr<AudioDevice> makeSystemAudioDevice();

} // namespace sound
