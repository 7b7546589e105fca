#include "sound/qtexitguard.h"

#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace sound {

namespace {

using namespace std::chrono_literals;

// How long the sound threads get to reach a point where they hold nothing of
// the backend; one is normally between two 5 ms feeds.
constexpr auto kParkWithin = 50ms;

// Plain globals in one struct that is never destroyed: used during exit.
struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<QObject*> players;
    bool exiting = false;
    int parked = 0;
    int armed = 0;
};

State& state()
{
    static State* s = new State;
    return *s;
}

} // namespace

ExitGuard& ExitGuard::instance()
{
    static ExitGuard* guard = new ExitGuard;
    return *guard;
}

void ExitGuard::armAfterBackend()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Once after the device list and once after the first stream: either may
    // be what makes Qt Multimedia's objects. The handler runs once.
    if (s.armed >= 2)
        return;
    ++s.armed;
#ifdef __GLIBC__
    on_exit(&ExitGuard::onExit, nullptr);
#else
    std::atexit([] { onExit(-1, nullptr); });
#endif
}

bool ExitGuard::enter(QObject* player)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.exiting)
        return false;
    s.players.push_back(player);
    return true;
}

void ExitGuard::leave(QObject* player)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::erase(s.players, player);
    s.changed.notify_all();
}

void ExitGuard::parkIfExiting()
{
    State& s = state();
    std::unique_lock lock(s.mutex);
    if (!s.exiting)
        return;
    ++s.parked;
    s.changed.notify_all();
    for (;;)
        s.changed.wait(lock);
}

void ExitGuard::onExit(int status, void*)
{
    instance().parkAll(status);
}

void ExitGuard::parkAll(int status)
{
    State& s = state();
    std::unique_lock lock(s.mutex);
    if (s.exiting)
        return;
    s.exiting = true;
    // A player is deleted only after leave(), which needs the mutex held here.
    for (QObject* player : s.players)
        QMetaObject::invokeMethod(
            player, [this] { parkIfExiting(); }, Qt::QueuedConnection);
    if (s.changed.wait_for(lock, kParkWithin, [&s] { return s.parked >= int(s.players.size()); }))
        return;
    // A thread stuck inside the backend: its destructors would abort.
    if (status < 0)
        return;
    std::fflush(nullptr);
    _exit(status);
}

} // namespace sound
