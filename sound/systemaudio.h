#pragma once

#include "sound/audiodevice.h"

#include <memory>

namespace sound {

// The real backend: the platform's default audio output through Qt
// Multimedia, the file decoded by libsndfile. Without a usable output or file
// open() returns false, and the process prints one warning line at most.
std::unique_ptr<AudioDevice> makeSystemAudioDevice();

} // namespace sound
