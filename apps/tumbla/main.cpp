// The game's executable. The board and screens are not built yet: for now it
// starts the engine pieces that exist and says so.
#include <cstdio>

#include "engine/base/EngineLog.h"

int main() {
    tumbla::EngineLog::Write(tumbla::LogSeverity::Info,
                             "Tumbla: the game itself is not built yet; only the engine foundation exists.");
    return 0;
}
