#pragma once
// Brings localization up: installs the language start-up into the game's
// seams (the GameManager's creation step chooses the language and loads its
// file), registers LanguageHelper and adds the "lang" dump section. Install
// before GameBoot::Start.
//
// The first run has no country yet: the login screen looks it up and
// reloads the language when the country changes it.

namespace tumbla {

class LanguageStartup {
public:
    static void Install();
    static void ResetForTests();
};

}  // namespace tumbla
