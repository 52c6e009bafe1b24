/*
 * Routes device requests to callbacks kept in one function-local static, which the setters fill
 * and the reset empties. Quitting and cache clearing bypass those callbacks and go straight to the
 * engine.
 */
#include "game/foundation/UtilApp.h"

#include "engine/core/Template.h"
#include "engine/platform/QuitSignal.h"

namespace tumbla {

namespace {
struct AppSources {
    std::function<bool()> vibrationAllowed;
    std::function<void()> buzz;
    std::function<int32_t()> networkState;
};
AppSources& Sources() {
    static AppSources sources;
    return sources;
}
}  // namespace

void Util::Vibrate(int32_t) {
    AppSources& s = Sources();
    if (!s.buzz) return;
    // An unset permission callback counts as allowed, so a buzz installed alone still fires.
    if (s.vibrationAllowed && !s.vibrationAllowed()) return;
    s.buzz();
}

void Util::SetVibration(std::function<bool()> allowed, std::function<void()> buzz) {
    Sources().vibrationAllowed = std::move(allowed);
    Sources().buzz = std::move(buzz);
}

void Util::ExitApp() { QuitSignal::RequestQuit(); }

void Util::ClearMemory() { Resources::UnloadAll(); }

bool Util::NetNotAvailable() {
    const auto& source = Sources().networkState;
    // Any non-zero state counts: 2 gives true just as 1 does.
    return source ? source() != 0 : true;
}

void Util::SetNetworkStateSource(std::function<int32_t()> source) { Sources().networkState = std::move(source); }

void Util::ResetAppForTests() { Sources() = AppSources{}; }

}  // namespace tumbla
