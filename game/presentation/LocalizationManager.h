#pragma once
// Every text a player reads, looked up by integer key in one language table
// loaded at start from a packaged file ("English.bytes", or "Chinese.bytes"
// for players in Japan; that file's texts are Japanese).
//
// File format (UTF-8): lines separated by CR LF, empty lines skipped; each
// line is a decimal key, the character 0x02, then the text. A text may hold
// the escapes backslash-t (an ideographic space U+3000) and backslash-n (a
// line feed), expanded when the text is fetched. A duplicate key or a line
// without a numeric key fails the whole file: the table stays empty (logged)
// and the game goes on, as with a missing file.
//
// Lookups of a key the table lacks log "Key not exits:" + key and answer "".
// Main thread only.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/Sprite.h"
#include "engine/core/Routine.h"

namespace tumbla {

class TPAtlasManager;

class LocalizationManager {
public:
    static constexpr char STX = 2;
    static constexpr std::string_view oldSJ = "\\t";
    static constexpr std::string_view newSJ = "\u3000";
    static constexpr std::string_view oldHH = "\\n";
    static constexpr std::string_view newHH = "\n";
    static constexpr std::string_view sep[] = {"\r\n"};
    static constexpr const char* kEnglish = "English";
    static constexpr const char* kJapanese = "Chinese";  // the file chosen for "JP"

    static LocalizationManager& Instance();

    // The language for a country: "JP" the second file, every other one English.
    static std::string LanguageFor(std::string_view country);
    // The country the game runs with: the account's when set, else the
    // process-wide one.
    static std::string CurrentCountry();

    // Chooses the language from the current country and stores it as the
    // app's system language.
    void InitLanguage();
    // Loads the chosen language's file, then opens the login screen (also
    // when the file is missing or broken).
    Routine LoadLanguageConfig();
    // Loads the file of the current system language now. False (logged)
    // when it is missing or does not parse; the table is then empty.
    bool LoadFile();
    // Replaces the table with `content`; false (logged, table empty) when a
    // line has no numeric key or a key repeats. `error` says which line.
    bool Read(std::string_view content, std::string* error = nullptr);

    // A new country (the first-run lookup answered): when it changes the
    // language, the other file loads and every live text widget refreshes.
    void ApplyCountry(const std::string& country);

    std::string Get(int key);
    const std::map<int, std::string>& StringDict() const { return stringDict; }
    // Keys asked for that the table lacks, since the last load.
    const std::set<int>& MissingKeys() const { return missing; }
    // The file the table came from ("" before the first load).
    const std::string& LoadedFile() const { return loadedFile; }
    nlohmann::json Dump() const;

    // What opens the login screen once the language is loaded; without one
    // the moment is only logged.
    void SetLoginOpener(std::function<void()> opener) { loginOpener = std::move(opener); }

    // The sprite from the country's atlas: "gb/" + path for "GB" when it has
    // the sprite, otherwise "us/" + path.
    static SpritePtr GetSpriteInLocal(TPAtlasManager& atlases, const std::string& path, const std::string& sprName);

    static void ResetForTests();

private:
    std::map<int, std::string> stringDict;
    std::set<int> missing;
    std::string loadedFile;
    std::function<void()> loginOpener;
};

}  // namespace tumbla
