#include "sound/mmcontrol.h"

namespace sound {

MMControl::MMControl(std::unique_ptr<AudioDevice> device) : m_device(std::move(device)) {}

void MMControl::setCommand(const QString& command)
{
    m_command = command;
    if (command == QLatin1String("open")) {
        m_open = m_device->open(m_fileName);
    } else if (!m_open) {
        // A device that never opened has nothing to rewind or play.
        return;
    } else if (command == QLatin1String("prev")) {
        m_device->rewind();
    } else if (command == QLatin1String("play")) {
        m_device->play();
    }
}

} // namespace sound
