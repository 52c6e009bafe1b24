#include "engine/platform/QuitSignal.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

namespace tumbla {
namespace {

// The first quit signal's number, 0 while none came. Lock-free so the
// handler may touch it.
std::atomic<int> quitSignal{0};
std::atomic<bool> quitFromCode{false};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

struct sigaction previousInt;
struct sigaction previousTerm;
struct sigaction previousHup;
bool installed = false;

// Runs in signal context: only async-signal-safe calls.
extern "C" void OnQuitSignal(int sig) {
    int expected = 0;
    if (!quitSignal.compare_exchange_strong(expected, sig)) _exit(128 + sig);
}

}  // namespace

void QuitSignal::Install() {
    if (installed) return;
    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
    // The terminal closing: the player's progress is saved as on a window close.
    sigaction(SIGHUP, &action, &previousHup);
    installed = true;
}

void QuitSignal::Uninstall() {
    if (!installed) return;
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGHUP, &previousHup, nullptr);
    installed = false;
}

bool QuitSignal::QuitRequested() {
    return quitSignal.load() != 0 || quitFromCode.load();
}

// Not a signal: a SIGTERM arriving after it still gets the orderly quit.
void QuitSignal::RequestQuit() {
    quitFromCode.store(true);
}

void QuitSignal::Reset() {
    quitSignal.store(0);
    quitFromCode.store(false);
}

}  // namespace tumbla
