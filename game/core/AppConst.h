#pragma once
// Application constants.

#include <string>
#include <string_view>

namespace tumbla {

struct AppConst {
    // The current language; the localization start-up overwrites it.
    static inline std::string sysLanguage = "English";
    // Prefix of the sound preference keys and the name of the data folder.
    static constexpr std::string_view AppName = "tumbla2";
    // Folder of the packaged read-only content.
    static constexpr std::string_view AssetDir = "StreamingAssets";
};

}  // namespace tumbla
