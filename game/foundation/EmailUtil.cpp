#include "game/foundation/EmailUtil.h"

#include "game/foundation/Log.h"

namespace tumbla {
namespace {

// RFC 3986 unreserved characters pass; everything else becomes %XX.
// `keep` lists extra characters left alone (the '@' of an address).
std::string Encode(std::string_view text, std::string_view keep) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved || keep.find(ch) != std::string_view::npos) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

}  // namespace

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
    return "mailto:" + Encode(toEmail, "@+") + "?subject=" + Encode(subject, "") +
           "&body=" + Encode(lines, "");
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
