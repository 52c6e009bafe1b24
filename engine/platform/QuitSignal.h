#pragma once
// SIGINT, SIGTERM and SIGHUP (the terminal closed) as a quit request. The handler only sets an atomic flag
// (async-signal-safe); the frame loop reads QuitRequested() once a frame
// and runs the normal quit path (quit notifications, saves). A second
// signal while the first is still pending ends the process at once with
// _exit(128 + signal): the way out when the quit path hangs.

namespace tumbla {

class QuitSignal {
public:
    // Installs the handlers for SIGINT, SIGTERM and SIGHUP. Call once from main().
    static void Install();
    // Restores the previous handlers (tests).
    static void Uninstall();

    // True once a signal arrived or RequestQuit() was called.
    static bool QuitRequested();
    // The same request from inside the program (window closed, automation).
    static void RequestQuit();
    // Clears the flag (tests).
    static void Reset();
};

}  // namespace tumbla
