/*
 * Chooses a language from the country, loads its file into a map from key to text and answers
 * lookups from it. InitLanguage only stores the language name in AppConst::sysLanguage; LoadFile
 * builds its path from that, so the choice has to come before the load. ApplyCountry does both and
 * then refreshes the live widgets. Loading replaces the whole table, and a failed load leaves it
 * empty.
 */
#include "game/presentation/LocalizationManager.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/base/AtomicFile.h"
#include "game/core/AppConst.h"
#include "game/core/GlobalData.h"
#include "game/foundation/Log.h"
#include "game/foundation/Util.h"
#include "game/presentation/LanguageHelper.h"
#include "game/presentation/TPAtlasManager.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "LocalizationManager";

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // Searching resumes behind the inserted text, so a replacement that contained `from` would not
    // be expanded again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

LocalizationManager& LocalizationManager::Instance() {
    static LocalizationManager manager;
    return manager;
}

void LocalizationManager::ResetForTests() {
    // Assigning a new manager also drops the login opener, which must then be set again.
    Instance() = LocalizationManager{};
    AppConst::sysLanguage = kEnglish;
}

std::string LocalizationManager::LanguageFor(std::string_view country) {
    return country == "JP" ? kJapanese : kEnglish;
}

std::string LocalizationManager::CurrentCountry() {
    if (auto account = UserData::AccountInfo(); account && !account->country.empty()) return account->country;
    return GlobalData::country;
}

void LocalizationManager::InitLanguage() {
    AppConst::sysLanguage = LanguageFor(CurrentCountry());
}

bool LocalizationManager::LoadFile() {
    stringDict.clear();
    missing.clear();
    // Set before the read, so it names the file tried last, even when loading fails.
    loadedFile = Util::AppContentPath() + AppConst::sysLanguage + ".bytes";
    std::string error;
    std::optional<std::string> content = AtomicFile::Read(loadedFile, &error);
    if (!content) {
        Log::E(kTag, "language file {0} not loaded: {1}", loadedFile, error.empty() ? "missing" : error);
        return false;
    }
    if (!Read(*content, &error)) {
        Log::E(kTag, "language file {0} rejected: {1}", loadedFile, error);
        return false;
    }
    Log::I(kTag, "{0}: {1} texts", loadedFile, stringDict.size());
    return true;
}

Routine LocalizationManager::LoadLanguageConfig() {
    LoadFile();
    if (loginOpener) {
        loginOpener();
    } else {
        Log::I(kTag, "language ready; no login screen to open");
    }
    // Nothing above suspends, so load and opener run in one go; co_return is what makes this a
    // coroutine.
    co_return;
}

bool LocalizationManager::Read(std::string_view content, std::string* error) {
    stringDict.clear();
    auto fail = [&](size_t lineNo, const std::string& why) {
        // Earlier lines may already be stored, so a failure clears them instead of leaving half a
        // table.
        stringDict.clear();
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    size_t lineNo = 0;
    size_t start = 0;
    // For "1", STX, "A", CR LF the first line ends at 3 and start becomes 5, the size, so a last
    // pass sees an empty line. Without the CR LF the size is 3, and start 5 ends the loop.
    while (start <= content.size()) {
        size_t end = content.find(sep[0], start);
        if (end == std::string_view::npos) end = content.size();
        const std::string_view line = content.substr(start, end - start);
        start = end + sep[0].size();
        ++lineNo;
        if (line.empty()) continue;
        const size_t stx = line.find(STX);
        // Without STX, npos takes the whole line as the key, so "12" stores key 12 with an empty
        // text.
        const std::string_view keyText = line.substr(0, stx);
        int key = 0;
        auto [ptr, ec] = std::from_chars(keyText.data(), keyText.data() + keyText.size(), key);
        // from_chars stops at the first character that does not fit a number; the pointer test
        // rejects "12a", and `ec` rejects values too large for int.
        if (keyText.empty() || ec != std::errc() || ptr != keyText.data() + keyText.size())
            return fail(lineNo, "no numeric key");
        const std::string_view text = stx == std::string_view::npos ? std::string_view() : line.substr(stx + 1);
        if (!stringDict.emplace(key, std::string(text)).second)
            return fail(lineNo, "key " + std::to_string(key) + " repeats");
    }
    return true;
}

void LocalizationManager::ApplyCountry(const std::string& country) {
    const std::string language = LanguageFor(country);
    // With English loaded, "US" returns here while "JP" goes on; before the first load both go on.
    if (language == AppConst::sysLanguage && !loadedFile.empty()) return;
    AppConst::sysLanguage = language;
    LoadFile();
    LanguageHelper::ApplyAll();
}

std::string LocalizationManager::Get(int key) {
    auto it = stringDict.find(key);
    if (it == stringDict.end()) {
        missing.insert(key);
        Log::E(kTag, "Key not exits:" + std::to_string(key));
        return "";
    }
    std::string text = it->second;
    ReplaceAll(text, oldSJ, newSJ);
    ReplaceAll(text, oldHH, newHH);
    return text;
}

nlohmann::json LocalizationManager::Dump() const {
    return {
        {"language", AppConst::sysLanguage},
        {"country", CurrentCountry()},
        {"file", loadedFile},
        {"texts", stringDict.size()},
        {"missingKeys", std::vector<int>(missing.begin(), missing.end())},
    };
}

SpritePtr LocalizationManager::GetSpriteInLocal(TPAtlasManager& atlases, const std::string& path,
                                                const std::string& sprName) {
    // Reads GlobalData::country directly, so the account's country, which CurrentCountry prefers,
    // plays no part here.
    if (GlobalData::country == "GB")
        if (SpritePtr sprite = atlases.GetSprite("gb/" + path, sprName)) return sprite;
    return atlases.GetSprite("us/" + path, sprName);
}

}  // namespace tumbla
