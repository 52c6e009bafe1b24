#pragma once
// Opens a web page or the mail composer through the desktop's opener
// (`xdg-open`). The address is passed as one argument to the program,
// started with posix_spawnp: no shell ever sees it. Only http, https and
// mailto addresses are accepted; anything else is refused with a log line.
// When the opener is not installed there is a log line and nothing else.
//
// The call returns once the program has started; the child is reaped by a
// detached waiter thread, so no zombie is left behind.

#include <string>
#include <string_view>

namespace tumbla {

enum class OpenResult {
    Started,         // the opener program is running
    Refused,         // scheme not allowed, or the address holds a NUL
    ProgramMissing,  // the opener program was not found
    Failed,          // it could not be started for another reason
};

class UrlOpener {
public:
    static OpenResult OpenUrl(std::string_view url);

    // Builds "mailto:address?subject=...&body=..." (percent-encoded) and
    // opens it. Empty subject/body are left out.
    static OpenResult OpenMail(std::string_view address, std::string_view subject = {},
                               std::string_view body = {});

    // The opener program, looked up on PATH unless it contains a '/'.
    // Tests point it at a script so nothing real opens.
    static void SetProgram(std::string program);
    static void ResetProgram();  // back to "xdg-open"
};

}  // namespace tumbla
