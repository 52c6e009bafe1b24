/*
 * Turns an address, subject and body into a mailto URI and passes it to the installed opener. Send
 * returns true only when the opener accepted the URI, which does not mean that a mail was sent.
 */
#include "game/foundation/EmailUtil.h"

#include "engine/base/PercentEncoding.h"
#include "game/foundation/Log.h"

namespace tumbla {

std::string EmailUtil::BuildUri(std::string_view toEmail, std::string_view subject, std::string_view body) {
    std::string lines;
    lines.reserve(body.size());
    // Line breaks are replaced before encoding, so the inserted tag is percent-encoded with the
    // rest: "a\nb" is encoded as "a</br>b".
    for (const char c : body) {
        if (c == '\n')
            lines += "</br>";
        else
            lines.push_back(c);
    }
    return "mailto:" + PercentEncode(toEmail, "@+") + "?subject=" + PercentEncode(subject) +
           "&body=" + PercentEncode(lines);
}

bool EmailUtil::Send(std::string_view toEmail, std::string_view subject, std::string_view body) {
    const std::string uri = BuildUri(toEmail, subject, body);
    MailOpenerDoor* opener = MailOpenerDoor::Installed();
    if (!opener) {
        Log::W(TypeOf<EmailUtil>(), "no URL opener installed; mail not opened");
        return false;
    }
    if (!opener->Open(uri)) {
        Log::W(TypeOf<EmailUtil>(), "the platform could not open the mail composer");
        return false;
    }
    return true;
}

void EmailUtil::ResetForTests() {
    MailOpenerDoor::Reset();
}

}  // namespace tumbla
