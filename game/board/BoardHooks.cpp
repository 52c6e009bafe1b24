/*
 * Keeps one process-wide set of hooks that Install replaces whole, so hooks left empty in the new
 * set are lost.
 */
#include "game/board/BoardHooks.h"

namespace tumbla {

namespace {
BoardHooks& Slot() {
    static BoardHooks hooks;
    return hooks;
}
}  // namespace

BoardHooks& BoardHooks::Current() { return Slot(); }
void BoardHooks::Install(BoardHooks hooks) { Slot() = std::move(hooks); }
void BoardHooks::ResetForTests() { Slot() = BoardHooks{}; }

}  // namespace tumbla
