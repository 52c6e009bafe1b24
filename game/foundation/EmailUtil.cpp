#include "game/foundation/EmailUtil.h"

#include "engine/base/PercentEncoding.h"
#include "game/foundation/Log.h"

namespace tumbla {

EmailUtil::Opener& EmailUtil::CurrentOpener() {
    static Opener opener;
    return opener;
}

std::string EmailUtil::BuildUri(std::string_view toEmail, std::string_view subject, std::string_view body) {
    std::string lines;
    lines.reserve(body.size());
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
    Opener& opener = CurrentOpener();
    if (!opener) {
        Log::W(TypeOf<EmailUtil>(), "no URL opener installed; mail not opened");
        return false;
    }
    if (!opener(uri)) {
        Log::W(TypeOf<EmailUtil>(), "the platform could not open the mail composer");
        return false;
    }
    return true;
}

EmailUtil::Opener EmailUtil::SetOpener(Opener opener) {
    Opener previous = std::move(CurrentOpener());
    CurrentOpener() = std::move(opener);
    return previous;
}

void EmailUtil::ResetForTests() {
    CurrentOpener() = nullptr;
}

}  // namespace tumbla
