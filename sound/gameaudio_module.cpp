#include "sound/gameaudio.h"

#include "sound/lazyaudio.h"
#include "sound/soundmodule.h"
#include "sound/warn.h"

#include <QByteArray>
#include <QString>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

namespace sound {

namespace {

// Beside the game's own binary, found through the kernel's link to it: never
// through the current folder or the environment, which a player's shell or a
// downloaded file could choose.
QByteArray modulePath()
{
    QByteArray exe(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", exe.data(), size_t(exe.size()));
    if (n <= 0 || n >= exe.size())
        return {};
    exe.truncate(qsizetype(n));
    const qsizetype slash = exe.lastIndexOf('/');
    if (slash < 0)
        return {};
    return exe.left(slash + 1) + KAKUTA_SOUND_MODULE;
}

std::unique_ptr<AudioDevice> loadModule()
{
    pthread_setname_np(pthread_self(), "sound-load");
    const QByteArray path = modulePath();
    if (path.isEmpty()) {
        warnOnce(QStringLiteral("cannot find the game's own folder; playing without sound"));
        return nullptr;
    }
    // Never closed: a sound thread left behind at exit still runs its code.
    void* module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        warnOnce(QStringLiteral("cannot load %1; playing without sound")
                     .arg(QString::fromLocal8Bit(dlerror())));
        return nullptr;
    }
    auto entry = reinterpret_cast<SoundModuleEntry>(dlsym(module, kSoundModuleEntry));
    AudioDevice* device = entry ? entry(kSoundModuleVersion) : nullptr;
    if (!device) {
        warnOnce(QStringLiteral("%1 is not this game's sound module; playing without sound")
                     .arg(QString::fromLocal8Bit(path)));
        return nullptr;
    }
    return std::unique_ptr<AudioDevice>(device);
}

} // namespace

std::unique_ptr<AudioDevice> makeGameAudioDevice()
{
    return std::make_unique<LazyAudioDevice>(&loadModule);
}

} // namespace sound
