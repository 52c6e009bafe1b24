// The shipped language files: both parse, hold the same keys with the same
// format slots, and hold every key the game's code and panel templates use.
// Code asks by LanguageHelper::GetText(1234...) or UiTextFor(1234, ...);
// templates name a key on a text component: LanguageHelper's "textKey" or
// PanelText's "key".

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/base/AtomicFile.h"
#include "game/presentation/LocalizationManager.h"

namespace tumbla {
namespace {

namespace fs = std::filesystem;

// Loads one shipped language file into a table from key to text. Failures are recorded with EXPECT
// because ASSERT cannot be used in a function that returns a value, so an unreadable file gives an
// empty table and the caller carries on.
std::map<int, std::string> Table(const std::string& language) {
    const std::string path = std::string(TUMBLA_SOURCE_DIR) + "/assets/" + language + ".bytes";
    std::optional<std::string> content = AtomicFile::Read(path);
    EXPECT_TRUE(content) << path;
    if (!content) return {};
    LocalizationManager loc;
    std::string error;
    EXPECT_TRUE(loc.Read(*content, &error)) << path << ": " << error;
    return loc.StringDict();
}

// The {n} slots a text uses.
std::set<std::string> Slots(const std::string& text) {
    // Matches a slot with or without a format part, such as {0} or {0:N2}.
    static const std::regex slot(R"(\{\d+(:[^}]*)?\})");
    std::set<std::string> found;
    // Each match is cut before the first colon or closing brace, so {0:N2} and {0} both become
    // "{0". Two languages may therefore format a value differently, and a slot used twice counts
    // once.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), slot); it != std::sregex_iterator(); ++it)
        found.insert(it->str().substr(0, it->str().find_first_of(":}")));
    return found;
}

// Keys used in files under `dir` with one of `extensions`, by `pattern`
// (group 1 is the key).
std::map<int, std::string> KeysUsed(const fs::path& dir, const std::set<std::string>& extensions,
                                    const std::regex& pattern) {
    std::map<int, std::string> used;
    // A folder that does not exist gives an empty result, since the directory iterator would
    // otherwise throw.
    if (!fs::exists(dir)) return used;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file() || !extensions.count(entry.path().extension().string())) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        // emplace does nothing for a key already present, so each key is reported with the first
        // file found using it. The path is stored relative to the source folder to keep failure
        // messages short.
        for (auto it = std::sregex_iterator(s.begin(), s.end(), pattern); it != std::sregex_iterator(); ++it)
            used.emplace(std::stoi((*it)[1].str()), entry.path().lexically_relative(TUMBLA_SOURCE_DIR).string());
    }
    return used;
}

// Keys on the text components of one template tree.
void TemplateKeys(const nlohmann::json& node, const std::string& where, std::map<int, std::string>& used) {
    // Arrays can hold components or child nodes, so each element is walked in the same way.
    if (node.is_array()) {
        for (const auto& child : node) TemplateKeys(child, where, used);
        return;
    }
    if (!node.is_object()) return;
    if (node.contains("type") && node.contains("fields") && node["fields"].is_object()) {
        const auto& fields = node["fields"];
        const std::string type = node["type"].is_string() ? node["type"].get<std::string>() : "";
        // The type decides which field holds the key; other types give null, and nothing is
        // recorded for them.
        const char* field = type == "LanguageHelper" ? "textKey" : type == "PanelText" ? "key" : nullptr;
        if (field && fields.contains(field) && fields[field].is_number_integer()) {
            const int key = fields[field].get<int>();
            // Zero and negative values are not treated as keys, so such components need no text in
            // the language files.
            if (key > 0) used.emplace(key, where);
        }
    }
    // Goes into every member, including the fields just examined, so components are found at any
    // depth.
    for (const auto& [name, child] : node.items()) TemplateKeys(child, where, used);
}

std::map<int, std::string> TemplateKeysUnder(const fs::path& dir) {
    std::map<int, std::string> used;
    if (!fs::exists(dir)) return used;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        // With the last argument false, a bad file gives a discarded value instead of throwing. It
        // is reported below, and TemplateKeys then returns at once because the value is neither an
        // array nor an object.
        const nlohmann::json tree = nlohmann::json::parse(in, nullptr, false);
        const std::string where = entry.path().lexically_relative(TUMBLA_SOURCE_DIR).string();
        EXPECT_FALSE(tree.is_discarded()) << where << " is not JSON";
        TemplateKeys(tree, where, used);
    }
    return used;
}

TEST(LanguageFiles, BothParseAndHoldTheSameKeysWithTheSameFormatSlots) {
    const auto english = Table(LocalizationManager::kEnglish);
    const auto japanese = Table(LocalizationManager::kJapanese);
    // Two empty tables would agree with each other, so at least one must be shown to hold
    // something.
    ASSERT_FALSE(english.empty());
    for (const auto& [key, text] : english) {
        auto it = japanese.find(key);
        if (it == japanese.end()) {
            // Records the failure and moves on, so one run lists all the missing keys rather than
            // only the first.
            ADD_FAILURE() << "key " << key << " only in the English file";
            continue;
        }
        EXPECT_EQ(Slots(text), Slots(it->second)) << "key " << key;
        EXPECT_FALSE(it->second.empty() && !text.empty()) << "key " << key << " has no Japanese text";
    }
    // The loop above starts from the English keys and cannot see a key that exists only in
    // Japanese, so the other direction is checked here.
    for (const auto& [key, text] : japanese)
        EXPECT_TRUE(english.count(key)) << "key " << key << " only in the Japanese file";
}

TEST(LanguageFiles, HoldEveryKeyTheGameUses) {
    std::map<int, std::string> used;
    // Keys the screens compute or name in their behaviour.
    for (int key : {1020, 1027, 1029, 1049, 1053, 1056, 1058, 1059, 1061, 1062, 1063, 1078, 1079, 1109, 1253,
                    2001, 2003, 2032, 4009, 4010, 4014, 4015, 4021, 4050, 4051, 4056, 4057})
        used.emplace(key, "screen behaviour");
    // Adds the keys 5000 to 5004, one for each type from 0 to 4.
    for (int type = 0; type <= 4; ++type) used.emplace(5000 + type, "cash reward type");
    const fs::path root(TUMBLA_SOURCE_DIR);
    // The pattern finds only calls whose first argument starts with a literal number. A key
    // computed at run time is missed, so it has to be added to the list above. merge leaves
    // existing keys alone, so their first description stays.
    used.merge(KeysUsed(root / "game", {".cpp", ".h"}, std::regex(R"(\b(?:GetText|UiTextFor)\(\s*(\d+))")));
    used.merge(TemplateKeysUnder(root / "assets" / "UIPanel"));

    // Every used key is checked in both languages, and the message names the place that needs it.
    for (const char* language : {LocalizationManager::kEnglish, LocalizationManager::kJapanese}) {
        const auto table = Table(language);
        for (const auto& [key, where] : used)
            EXPECT_TRUE(table.count(key)) << language << ".bytes lacks key " << key << " (" << where << ")";
    }
}

TEST(LanguageFiles, TheTwoCrazyNightCountsReadRightForEveryCount) {
    // 4051 also shows a count of 0 after "times" becomes "time"; neither
    // text may change under that replacement.
    for (const char* language : {LocalizationManager::kEnglish, LocalizationManager::kJapanese}) {
        const auto table = Table(language);
        for (int key : {4050, 4051}) {
            // An ASSERT, because at() would throw for a key that is not there.
            ASSERT_TRUE(table.count(key));
            EXPECT_EQ(table.at(key).find("times"), std::string::npos) << language << " " << key;
            // Exactly one distinct slot, number 0, is allowed. It appears without its closing
            // brace because Slots cuts it off.
            EXPECT_EQ(Slots(table.at(key)), std::set<std::string>{"{0"}) << language << " " << key;
        }
    }
}

}  // namespace
}  // namespace tumbla
