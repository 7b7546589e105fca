#pragma once

#include "sound/audiodevice.h"

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace sound {

// A device whose backend is loaded on a thread of its own when the game first
// wants the sound, so that nothing of it weighs on the first frame. open()
// returns at once; the file is opened once the backend is there. A strike
// before then is silent, never late. A backend that cannot be loaded means no
// sound.
class LazyAudioDevice final : public AudioDevice {
public:
    using Loader = std::function<std::unique_ptr<AudioDevice>()>;

    explicit LazyAudioDevice(Loader load);
    ~LazyAudioDevice() override;
    LazyAudioDevice(const LazyAudioDevice&) = delete;
    LazyAudioDevice& operator=(const LazyAudioDevice&) = delete;

    bool open(const QString& path) override;
    void rewind() override;
    void play() override;
    void prepare() override;
    void expectPlay() override;

private:
    void load();

    Loader m_load;
    bool m_started = false; // window's thread only
    std::thread m_loader;

    std::mutex m_mutex;
    std::unique_ptr<AudioDevice> m_device; // set once loaded and opened
    bool m_ready = false;
    QString m_path;
    bool m_hasPath = false;
    unsigned m_opens = 0;
};

} // namespace sound
