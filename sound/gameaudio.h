#pragma once

#include "sound/audiodevice.h"

#include <memory>

namespace sound {

// The game's own device: the real backend of systemaudio.h, loaded only when
// the game first wants the sound where the build allows it.
std::unique_ptr<AudioDevice> makeGameAudioDevice();

} // namespace sound
