#pragma once
// Losing the X server (it crashed, the session ended, the remote link
// dropped). Xlib reports that as a fatal I/O error and ends the process
// from inside whatever call noticed it, so nothing would be saved. With
// the handler installed, the callback runs first, on the thread that made
// the X call (the main thread), and the process then ends with
// kExitStatus. The callback must not touch the display: it runs the quit
// notifications (saves) and returns.
//
// A second I/O error while the callback runs ends the process at once.

#include <functional>

namespace tumbla {

class DisplayLoss {
public:
    static constexpr int kExitStatus = 1;

    // Installs the Xlib I/O error handler; the previous one is kept for
    // Uninstall. Safe to call when the program does not use X11 at all.
    static void Install(std::function<void()> onLost);
    static void Uninstall();
};

}  // namespace tumbla
