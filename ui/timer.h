#pragma once

#include <QObject>
#include <QTimer>

namespace ui {

// Ticks every interval() milliseconds while enabled. The rules count on the
// period, so the timer is precise: a coarse one drifts by up to 5 %.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);

    int interval() const { return m_timer.interval(); }
    void setInterval(int ms) { m_timer.setInterval(ms); }

    bool enabled() const { return m_timer.isActive(); }
    // Enabling a running timer leaves its count alone.
    void setEnabled(bool enabled);

signals:
    void tick();
    // Only on a change: enabling a running timer says nothing.
    void enabledChanged(bool enabled);

private:
    // A child, so that a test clock can hold back its ticks.
    QTimer m_timer{this};
};

} // namespace ui
