#include "sound/systemaudio.h"

namespace sound {

namespace {
// Placeholder until the real backend lands: plays nothing.
class SilentDevice final : public AudioDevice {
public:
    bool open(const QString&) override { return false; }
    void rewind() override {}
    void play() override {}
};
} // namespace

std::unique_ptr<AudioDevice> makeSystemAudioDevice()
{
    return std::make_unique<SilentDevice>();
}

} // namespace sound
