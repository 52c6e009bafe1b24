/*
 * Hooks Xlib's fatal I/O error so that a stored callback runs before the process exits; Install
 * sets both callback and handler, and Uninstall puts the earlier handler back.
 */
#include "engine/platform/DisplayLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "engine/base/EngineLog.h"

namespace tumbla {
namespace {

std::function<void()>& Callback() {
    static std::function<void()> callback;
    return callback;
}

XIOErrorHandler previous = nullptr;
bool installed = false;
bool handling = false;

int OnIoError(Display*) {
    if (handling) _exit(DisplayLoss::kExitStatus);
    handling = true;
    EngineLog::Write(LogSeverity::Error, "[display] the connection to the X server was lost; saving and quitting");
    if (Callback()) Callback()();
    EngineLog::Write(LogSeverity::Info, "[display] saved after losing the X server");
    // _exit skips the stdio flush of a normal exit, so buffered output is written out here.
    std::fflush(nullptr);
    // SDL and GL hold a dead connection: no destructor may run.
    _exit(DisplayLoss::kExitStatus);
}

}  // namespace

void DisplayLoss::Install(std::function<void()> onLost) {
    Callback() = std::move(onLost);
    // A repeated Install only swaps the callback; hooking again would store OnIoError itself in
    // previous.
    if (installed) return;
    previous = XSetIOErrorHandler(&OnIoError);
    installed = true;
}

void DisplayLoss::Uninstall() {
    if (!installed) return;
    XSetIOErrorHandler(previous);
    previous = nullptr;
    installed = false;
    Callback() = nullptr;
}

}  // namespace tumbla
