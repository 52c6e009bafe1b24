#pragma once
// The fonts the game draws with, taken from the system (Debian packages
// fonts-dejavu-core and fonts-ipafont-gothic; scripts/setup.sh installs them).

#include <string>

namespace tumbla {

enum class FontFace { Regular, Bold, Japanese };

struct FontLookup {
    std::string path;   // the font file, empty when none was found
    std::string error;  // what is missing and how to fix it, empty when found
    explicit operator bool() const { return !path.empty(); }
};

class Fonts {
public:
    // The font file for `face`: $TUMBLA_FONT_DIR/<file> first (for machines
    // that keep fonts elsewhere), then the Debian locations. A miss is logged
    // as an error naming the package to install.
    static FontLookup Find(FontFace face);
};

}  // namespace tumbla
