/*
 * Checks typed text against two fixed patterns, each compiled once on its first use and then
 * reused.
 */
#include "game/foundation/NumFormatUtil.h"

#include <re2/re2.h>

namespace tumbla {
namespace {

std::string_view Trim(std::string_view s) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

bool NumFormatUtil::IsEmail(std::string_view email) {
    if (email.empty()) return false;
    static const RE2 pattern(
        R"(^([0-9a-zA-Z]([-.\w]*[0-9a-zA-Z])*@([0-9a-zA-Z][-\w]*[0-9a-zA-Z]\.)+[a-zA-Z]{2,9})$)");
    // Blanks around the address are dropped first, so text made only of blanks becomes empty and
    // fails the pattern.
    const std::string_view text = Trim(email);
    return RE2::FullMatch(re2::StringPiece(text.data(), text.size()), pattern);
}

bool NumFormatUtil::IsMobilePhone(std::string_view text) {
    static const RE2 pattern(R"(^1[34578]\d{9}$)");
    // Nothing is trimmed here, unlike in IsEmail: a single leading or trailing blank makes the
    // number fail.
    return RE2::FullMatch(re2::StringPiece(text.data(), text.size()), pattern);
}

}  // namespace tumbla
