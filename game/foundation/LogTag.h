#pragma once
// The name a log line is tagged with, made from its source:
//   nothing (nullptr, a null pointer)   -> "null"
//   a string                            -> the string itself
//   a simple value (number, enum, bool) -> its text
//   TypeOf<T>()                         -> the readable name of T
//   any other object (or pointer to it) -> the readable name of its class
//                                          (dynamic type when polymorphic)

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "game/foundation/StringExtension.h"
#include "game/foundation/TypeExtension.h"

namespace tumbla {

class LogTag {
public:
    // `format` receives the name as {0}.
    template <class Source>
    static std::string GetLogTag(const Source& obj, std::string_view format = "{0}") {
        return StringExtension::Format(format, Name(obj));
    }

    template <class Source>
    static std::string Name(const Source& obj) {
        using S = std::remove_cvref_t<Source>;
        if constexpr (std::is_null_pointer_v<S>) {
            return "null";
        } else if constexpr (std::is_same_v<S, const char*> || std::is_same_v<S, char*>) {
            return obj ? std::string(obj) : std::string("null");
        } else if constexpr (std::is_convertible_v<const S&, std::string_view>) {
            return std::string(std::string_view(obj));
        } else if constexpr (IsTypeOf<S>::value) {
            return TypeExtension::ReadableName(typeid(typename S::type));
        } else if constexpr (std::is_arithmetic_v<S> || std::is_enum_v<S>) {
            return StringExtension::ToText(obj);
        } else if constexpr (std::is_pointer_v<S>) {
            if (!obj) return "null";
            return Name(*obj);
        } else if constexpr (IsSmartPointer<S>::value) {
            if (!obj) return "null";
            return Name(*obj);
        } else {
            return TypeExtension::ReadableName(typeid(obj), "<{0}>");
        }
    }

private:
    template <class T>
    struct IsTypeOf : std::false_type {};
    template <class T>
    struct IsTypeOf<TypeOf<T>> : std::true_type {};
    template <class T>
    struct IsSmartPointer : std::false_type {};
    template <class T>
    struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
    template <class T, class D>
    struct IsSmartPointer<std::unique_ptr<T, D>> : std::true_type {};
};

}  // namespace tumbla
