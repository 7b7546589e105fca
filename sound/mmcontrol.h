#pragma once

#include "sound/audiodevice.h"

#include <QString>
#include <memory>

namespace sound {

// Stand-in for the multimedia control: writing a command word carries it out
// on the device at once. Failures are silent; nothing in the game depends on
// the sound.
class MMControl {
public:
    explicit MMControl(std::unique_ptr<AudioDevice> device);

    QString fileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }

    QString command() const { return m_command; }
    // "open", "prev" or "play"; any other word does nothing.
    void setCommand(const QString& command);

    AudioDevice& device() { return *m_device; }

private:
    std::unique_ptr<AudioDevice> m_device;
    QString m_fileName;
    QString m_command;
    bool m_open = false;
};

} // namespace sound
