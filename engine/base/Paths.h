#pragma once
// Where the game keeps its data and finds its built assets.

#include <string>

namespace tumbla {

class Paths {
public:
    // The persistent data folder, always ending in '/': $TUMBLA_DATA_DIR if
    // set, else $XDG_DATA_HOME/tumbla2/, else ~/.local/share/tumbla2/.
    // Created (owner-only permissions) on first call if missing; a failure
    // to create it is logged and the path is still returned.
    static std::string DataPath();

    // Where the log file goes, ending in '/': $XDG_STATE_HOME/tumbla2/, else
    // ~/.local/state/tumbla2/. Not created here.
    static std::string StatePath();

    // The player's configuration folder, ending in '/': $XDG_CONFIG_HOME/
    // tumbla2/, else ~/.config/tumbla2/. Not created here.
    static std::string ConfigPath();

    // The built asset folder, always ending in '/': $TUMBLA_ASSET_DIR if set,
    // else the first asset folder (one holding settings/default.json) among
    // "assets" beside the executable or up to three folders above it (a build
    // tree) and "../share/tumbla" from the executable's folder (an installed
    // game). Empty when none is found (logged once).
    static std::string AssetPath();
    // The places AssetPath looks, in its order, for messages.
    static std::string AssetSearchDescription();

    // Folder of the running executable, ending in '/'.
    static std::string ExecutableDir();
};

}  // namespace tumbla
