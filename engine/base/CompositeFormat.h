#pragma once
// Composite formatting in the game's original notation: "{0}", "{1:F2}",
// "{0,-8}", "{0,6:00}", with "{{" and "}}" for literal braces. Arguments
// are numbers, strings, booleans ("True"/"False"), DateTime, TimeSpan or
// nothing (empty text); number and date formats follow NumberFormat and
// DateTime. Enumerations are written as their numbers.

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/base/DateTime.h"

namespace tumbla {

class FormatArg {
public:
    using Storage = std::variant<std::monostate, bool, char, std::int64_t, std::uint64_t, float, double,
                                 std::string, DateTime, TimeSpan>;

    FormatArg() = default;
    FormatArg(std::nullptr_t) {}
    FormatArg(bool v) : value(v) {}
    FormatArg(char v) : value(v) {}
    template <std::signed_integral T>
    requires(!std::same_as<T, char>) FormatArg(T v) : value(static_cast<std::int64_t>(v)) {}
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T v)
        : value(static_cast<std::uint64_t>(v)) {}
    template <class E>
    requires std::is_enum_v<E> FormatArg(E v) : FormatArg(static_cast<std::underlying_type_t<E>>(v)) {}
    FormatArg(float v) : value(v) {}
    FormatArg(double v) : value(v) {}
    FormatArg(const char* v) : value(v ? std::string(v) : std::string()) {}
    FormatArg(std::string_view v) : value(std::string(v)) {}
    FormatArg(const std::string& v) : value(v) {}
    FormatArg(std::string&& v) : value(std::move(v)) {}
    FormatArg(const DateTime& v) : value(v) {}
    FormatArg(const TimeSpan& v) : value(v) {}

    const Storage& Value() const { return value; }

    // This argument's text under `format` (empty = default text); nothing
    // when the format is not valid for the argument's type.
    std::optional<std::string> Format(std::string_view format) const;

private:
    Storage value;
};

class CompositeFormat {
public:
    // Nothing on a malformed format (unmatched brace, bad index or
    // alignment, an index with no argument, a format the argument rejects).
    static std::optional<std::string> TryFormat(std::string_view format, std::span<const FormatArg> args);
};

}  // namespace tumbla
