#pragma once
// Safe composite formatting and text of values.
//
// Format("{0} of {1:N0}", a, b) follows the game's original notation (see
// engine/base/CompositeFormat.h). It never fails: an empty format, no
// arguments, or a format that does not fit its arguments ("{2}" with two
// arguments, "{0:D2}" with a double, a lone brace) give the format back
// unchanged.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/base/CompositeFormat.h"

namespace tumbla {

template <class T>
concept FormatArgConvertible = std::is_constructible_v<FormatArg, const T&>;

class StringExtension {
public:
    static std::string Format(std::string_view format, std::span<const FormatArg> args);

    template <class... Args>
    static std::string Format(std::string_view format, const Args&... args) {
        if constexpr (sizeof...(Args) == 0) {
            return std::string(format);
        } else {
            const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
            return Format(format, std::span<const FormatArg>(list));
        }
    }

    // The default text of a value: numbers as "G" (15 digits for double),
    // booleans "True"/"False", strings as they are, null as "".
    template <FormatArgConvertible T>
    static std::string ToText(const T& value) {
        return FormatArg(value).Format("").value_or(std::string());
    }
};

}  // namespace tumbla
