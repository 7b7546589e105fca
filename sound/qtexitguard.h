#pragma once

#include <QObject>

namespace sound {

// exit() from anywhere (Qt's X11 code calls it when the display goes) runs Qt
// Multimedia's static destructors, which free libpulse's main loop while a
// sound thread may still be using it. A handler run before them has every
// sound thread stop where it is; a thread that cannot (stuck in the backend)
// would make them abort, so then the process ends at once with its status.
class ExitGuard {
public:
    static ExitGuard& instance();

    // Call once Qt Multimedia has made its objects: handlers run in the reverse
    // order of registration, so this one then runs before their destructors.
    void armAfterBackend();
    // The player's thread may touch the backend from now on; false when the
    // process is exiting. Called on any thread.
    bool enter(QObject* player);
    // The player has let go of the backend and is about to be deleted.
    void leave(QObject* player);
    // On a sound thread between calls into the backend: during exit it never
    // returns, and the process ends with the thread parked here.
    void parkIfExiting();

private:
    ExitGuard() = default;
    static void onExit(int status, void*);
    void parkAll(int status);
};

} // namespace sound
