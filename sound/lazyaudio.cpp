#include "sound/lazyaudio.h"

#include "sound/warn.h"

#include <system_error>

namespace sound {

LazyAudioDevice::LazyAudioDevice(Loader load) : m_load(std::move(load)) {}

LazyAudioDevice::~LazyAudioDevice()
{
    // Loading a library and decoding a short file: no wait worth cutting short.
    if (m_loader.joinable())
        m_loader.join();
}

bool LazyAudioDevice::open(const QString& path)
{
    std::lock_guard lock(m_mutex);
    m_path = path;
    m_hasPath = true;
    ++m_opens;
    if (!m_device)
        return true; // what the file holds is known once the backend has it
    m_ready = m_device->open(path);
    return m_ready;
}

void LazyAudioDevice::rewind()
{
    std::lock_guard lock(m_mutex);
    if (m_ready)
        m_device->rewind();
}

void LazyAudioDevice::play()
{
    if (!m_started)
        prepare();
    std::lock_guard lock(m_mutex);
    if (m_ready)
        m_device->play();
}

void LazyAudioDevice::expectPlay()
{
    // Before the first Start there is nothing to get ready: the pointer
    // alone does not load the sound.
    std::lock_guard lock(m_mutex);
    if (m_ready)
        m_device->expectPlay();
}

void LazyAudioDevice::prepare()
{
    if (m_started)
        return;
    m_started = true;
    try {
        m_loader = std::thread(&LazyAudioDevice::load, this);
    } catch (const std::system_error&) {
        warnOnce(QStringLiteral("cannot start loading the sound; playing without sound"));
    }
}

void LazyAudioDevice::load()
{
    std::unique_ptr<AudioDevice> device = m_load();
    if (!device)
        return;
    std::unique_lock lock(m_mutex);
    // Decoding takes a moment: the window's thread must not wait on it. A name
    // set meanwhile is opened instead.
    bool ready = false;
    while (m_hasPath) {
        const unsigned opens = m_opens;
        const QString path = m_path;
        lock.unlock();
        ready = device->open(path);
        lock.lock();
        if (opens == m_opens)
            break;
    }
    m_device = std::move(device);
    m_ready = ready;
}

} // namespace sound
