#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QSet>
#include <QTimer>

// Keeps the QTimers of the GUI thread from firing on their own, so that a
// test alone decides when the game's clock ticks and a seed replays exactly.
// The timers still run, and their Enabled flags are still the game's state.
class TimerMuzzle : public QObject {
public:
    TimerMuzzle() { QCoreApplication::instance()->installEventFilter(this); }
    ~TimerMuzzle() override { QCoreApplication::instance()->removeEventFilter(this); }

    // A timer of the test's own that must keep firing.
    void allow(const QTimer* timer) { m_allowed.insert(timer); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return event->type() == QEvent::Timer && qobject_cast<QTimer*>(watched) &&
               !m_allowed.contains(watched);
    }

private:
    QSet<const QObject*> m_allowed;
};
