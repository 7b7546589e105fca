#pragma once

#include "sound/audiodevice.h"

#include <QString>
#include <QStringList>

// Stands in for the sound output in tests: records each call, in order, as
// "open <path>", "prev" (rewind) or "play".
class FakeAudioDevice : public sound::AudioDevice {
public:
    explicit FakeAudioDevice(bool openResult = true) : m_openResult(openResult) {}

    bool open(const QString& path) override
    {
        m_calls << QStringLiteral("open ") + path;
        return m_openResult;
    }
    void rewind() override { m_calls << QStringLiteral("prev"); }
    void play() override { m_calls << QStringLiteral("play"); }

    void setOpenResult(bool result) { m_openResult = result; }
    const QStringList& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

private:
    bool m_openResult;
    QStringList m_calls;
};
