#pragma once
// Shape checks of user-typed text. The patterns run on a linear-time
// engine, so a long or hostile text cannot stall the game.

#include <string_view>

namespace tumbla {

class NumFormatUtil {
public:
    // False when empty; otherwise the text without surrounding blanks must be
    // an address like "name.part@host.example.com" (ASCII letters and digits;
    // every host label at least two characters, the last 2 to 9 letters).
    static bool IsEmail(std::string_view email);
    // An 11-digit mainland mobile number starting 13, 14, 15, 17 or 18.
    static bool IsMobilePhone(std::string_view text);
};

}  // namespace tumbla
