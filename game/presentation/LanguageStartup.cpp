/*
 * Links LocalizationManager to game start-up through a stateless adapter placed in GameSeams, and
 * exposes the manager's state in the "lang" dump section.
 */
#include "game/presentation/LanguageStartup.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/app/AutomationDriver.h"
#include "game/core/GameSeams.h"
#include "game/presentation/LanguageHelper.h"
#include "game/presentation/LocalizationManager.h"

namespace tumbla {
namespace {

class LanguageSeam : public ILanguageStartup {
public:
    void InitLanguage() override { LocalizationManager::Instance().InitLanguage(); }
    Routine LoadLanguageConfig() override { return LocalizationManager::Instance().LoadLanguageConfig(); }
};

}  // namespace

void LanguageStartup::Install() {
    GameSeams::Current().language = std::make_shared<LanguageSeam>();
    RegisterLanguageComponents();
    // The manager is fetched when the dump runs, so the section shows the state of that moment.
    AutomationDriver::AddDumpProvider("lang", [](World&) { return LocalizationManager::Instance().Dump(); });
}

// Leaves the installed seam and the component registration in place.
void LanguageStartup::ResetForTests() {
    AutomationDriver::RemoveDumpProvider("lang");
    LocalizationManager::ResetForTests();
}

}  // namespace tumbla
