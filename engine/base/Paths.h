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

    // The built asset folder, always ending in '/': $TUMBLA_ASSET_DIR if set,
    // else the first "assets" folder (one holding settings/default.json) found
    // beside the executable or up to
    // three folders above it. Empty when none is found (logged once).
    static std::string AssetPath();

    // Folder of the running executable, ending in '/'.
    static std::string ExecutableDir();
};

}  // namespace tumbla
