/*
 * Wraps a QTimer, passing its timeout on as tick(), and emits enabledChanged() once the timer has
 * already started or stopped.
 */
#include "ui/timer.h"

namespace ui {

Timer::Timer(QObject* parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::tick);
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == m_timer.isActive())
        return;
    if (enabled)
        m_timer.start();
    else
        m_timer.stop();
    emit enabledChanged(enabled);
}

} // namespace ui
