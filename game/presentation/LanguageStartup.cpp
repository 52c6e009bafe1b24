#include "game/presentation/LanguageStartup.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/app/AutomationDriver.h"
#include "game/core/GameSeams.h"
#include "game/core/GlobalData.h"
#include "game/core/TimerManager.h"
#include "game/foundation/Log.h"
#include "game/net/TarnAnalytics.h"
#include "game/presentation/LanguageHelper.h"
#include "game/presentation/LocalizationManager.h"
#include "game/state/Account.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "LanguageStartup";
constexpr const char* kRetryTimer = "LanguageCountryLookup";

class LanguageSeam : public ILanguageStartup {
public:
    void InitLanguage() override { LocalizationManager::Instance().InitLanguage(); }
    Routine LoadLanguageConfig() override { return LocalizationManager::Instance().LoadLanguageConfig(); }
};

}  // namespace

void LanguageStartup::Install() {
    GameSeams::Current().language = std::make_shared<LanguageSeam>();
    RegisterLanguageComponents();
    AutomationDriver::AddDumpProvider("lang", [](World&) { return LocalizationManager::Instance().Dump(); });
}

void LanguageStartup::LookUpCountry() {
    if (auto account = UserData::AccountInfo(); account && !account->country.empty()) return;
    // The backend knows the device by its attribution id, which may come late.
    if (TarnAnalytics::ResolveAfId().empty()) {
        TimerManager::Start(kRetryTimer, [] { LookUpCountry(); }, 0.0f, TarnAnalytics::kAfIdRetrySeconds, 1);
        return;
    }
    TarnAnalytics::GetCountry([](bool ok, const std::string& text) {
        if (!ok) {
            Log::W(kTag, "country lookup failed: {0}", text);
            return;
        }
        const nlohmann::json answer = nlohmann::json::parse(text, nullptr, false);
        if (!answer.is_object() || !answer.contains("country") || !answer["country"].is_string()) {
            Log::W(kTag, "country lookup answered no country");
            return;
        }
        const std::string country = answer["country"].get<std::string>();
        if (country.empty() || country.size() > 8) return;
        std::shared_ptr<Account> account = UserData::AccountInfo();
        if (!account) account = std::make_shared<Account>();
        account->country = country;
        UserData::SetAccountInfo(account);
        GlobalData::country = country;
        Log::I(kTag, "country {0}", country);
        LocalizationManager::Instance().ApplyCountry(country);
    });
}

void LanguageStartup::ResetForTests() {
    AutomationDriver::RemoveDumpProvider("lang");
    LocalizationManager::ResetForTests();
}

}  // namespace tumbla
