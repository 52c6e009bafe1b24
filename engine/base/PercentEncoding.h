#pragma once
// Percent-encoding for URLs, form bodies and mailto links: the unreserved
// characters (A-Z a-z 0-9 - . _ ~) pass, every other byte becomes %XX
// (upper-case hex); `keep` lists extra characters left as they are (the '@'
// of an address, say).

#include <string>
#include <string_view>

namespace tumbla {

std::string PercentEncode(std::string_view text, std::string_view keep = {});

}  // namespace tumbla
