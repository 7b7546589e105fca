#pragma once

#include <QObject>
#include <array>
#include <optional>

namespace ui {
class Form1;
class Timer;
} // namespace ui

namespace testsupport {

// The game's clock in a test. The real ticks of Timer1-Timer4 are held back;
// the clock sends them instead, in the order a real clock would: each timer
// at whole multiples of its interval from when it was enabled (a precise
// timer does not drift), ties in the order the timers were enabled, as their
// real start times differ by that much. The timers still run, and their
// Enabled flags are still the game's state. Input a test sends happens at
// now().
class VirtualClock : public QObject {
public:
    explicit VirtualClock(ui::Form1& form);
    ~VirtualClock() override;

    qint64 now() const { return m_now; }
    // When the next tick is due; nothing while no timer runs.
    std::optional<qint64> nextTick() const;
    // Which timer ticks next, 1 to 4; 0 while none runs.
    int nextTimer() const;
    // Moves to the next tick and sends it: the timer's number, 0 if none runs.
    int step();
    // Sends every tick due within ms from now, then stands at now + ms.
    // Returns how many it sent.
    int advance(qint64 ms);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Due {
        qint64 at = 0;
        quint64 enabled = 0; // the order of enabling
    };
    void enable(int n);

    std::array<ui::Timer*, 5> m_timers{};
    std::array<std::optional<Due>, 5> m_due{};
    qint64 m_now = 0;
    quint64 m_order = 0;
};

} // namespace testsupport
