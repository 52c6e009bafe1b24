#pragma once
// Text of a key/value collection for log lines: "{[k1, v1],[k2, v2]}",
// "{}" when empty or absent. Keys and values are written with
// StringExtension::ToText. Iteration order is the map's own.

#include <string>

#include "game/foundation/StringExtension.h"

namespace tumbla {

class DictionaryExtension {
public:
    template <class Map>
    static std::string ToCustomString(const Map& dic) {
        if (dic.empty()) return "{}";
        std::string out = "{";
        bool first = true;
        for (const auto& [key, value] : dic) {
            if (!first) out += ',';
            first = false;
            out += '[';
            out += StringExtension::ToText(key);
            out += ", ";
            out += StringExtension::ToText(value);
            out += ']';
        }
        out += '}';
        return out;
    }

    template <class Map>
    static std::string ToCustomString(const Map* dic) {
        return dic ? ToCustomString(*dic) : std::string("{}");
    }
};

}  // namespace tumbla
