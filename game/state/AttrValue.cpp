/*
 * Compares attribute values and dictionaries by content, so two stores holding separate but equal
 * records count as equal.
 */
#include "game/state/AttrValue.h"

namespace tumbla {

bool AttrValueEquals(const AttrValue& a, const AttrValue& b) {
    if (a.index() != b.index()) return false;
    return std::visit(
        [&](const auto& x) -> bool {
            using T = std::decay_t<decltype(x)>;
            const auto& y = std::get<T>(b);
            if constexpr (std::is_same_v<T, std::monostate>) {
                return true;
            } else if constexpr (requires { *x; }) {
                // Pointer kinds: two nulls are equal, and a null never equals an object, even an
                // empty array.
                if (!x || !y) return !x && !y;
                return *x == *y;
            } else {
                return x == y;
            }
        },
        a);
}

bool AttrDicEquals(const AttrDic& a, const AttrDic& b) {
    if (a.size() != b.size()) return false;
    // Both maps are sorted by key, so equal dictionaries match pair by pair.
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || !AttrValueEquals(ia->second, ib->second)) return false;
    }
    return true;
}

}  // namespace tumbla
