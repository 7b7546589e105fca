#include "sound/gameaudio.h"

#include "sound/systemaudio.h"

namespace sound {

// The Qt Multimedia backend is linked in, and made at once.
std::unique_ptr<AudioDevice> makeGameAudioDevice()
{
    return makeSystemAudioDevice();
}

} // namespace sound
