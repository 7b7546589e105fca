#pragma once

#include "sound/audiodevice.h"

#include <QStringList>
#include <memory>

// Records what the game asks of the sound device, in order.
class FakeAudioDevice final : public sound::AudioDevice {
public:
    struct Log {
        QStringList calls;
        bool openResult = true;
    };

    explicit FakeAudioDevice(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    bool open(const QString& path) override
    {
        m_log->calls << QStringLiteral("open ") + path;
        return m_log->openResult;
    }
    void rewind() override { m_log->calls << QStringLiteral("prev"); }
    void play() override { m_log->calls << QStringLiteral("play"); }

private:
    std::shared_ptr<Log> m_log;
};
