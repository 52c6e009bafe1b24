#pragma once
// Brings localization up: installs the language start-up into the game's
// seams (the GameManager's creation step chooses the language and loads its
// file), registers LanguageHelper and adds the "lang" dump section. Install
// before GameBoot::Start.
//
// The first run has no country yet: LookUpCountry asks the maker backend,
// stores the answer in the account and the process flags, and switches the
// language when it differs (every live text widget refreshes).

namespace tumbla {

class LanguageStartup {
public:
    static void Install();
    // Asks the maker backend for the country when the account has none.
    static void LookUpCountry();
    static void ResetForTests();
};

}  // namespace tumbla
