#pragma once
// Readable C++ type names for log tags and object names: demangled, without
// namespaces, a template shown as Name<Arg> with its first argument only
// ("tumbla::MonoPool<tumbla::MonoRecycleItem>" -> "MonoPool<MonoRecycleItem>").

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace tumbla {

// Stands for "the type T itself" where a value is expected (a log source).
template <class T>
struct TypeOf {
    using type = T;
};

class TypeExtension {
public:
    // `format` receives the first template argument's readable name as {0}
    // (default "<{0}>"); non-template types give their plain name.
    static std::string ReadableName(const std::type_info& type, std::string_view format = "<{0}>");
    template <class T>
    static std::string ReadableName(std::string_view format = "<{0}>") {
        return ReadableName(typeid(T), format);
    }
    template <class T>
    static std::string GetTypeName() {
        return ReadableName(typeid(T));
    }

    // The demangled name with namespaces removed throughout.
    static std::string Demangle(const std::type_info& type);
};

// "Simple" values are written as their text: numbers, booleans, characters,
// enumerations, strings, and optionals of those.
template <class T>
struct IsSimpleType : std::bool_constant<std::is_arithmetic_v<T> || std::is_enum_v<T> ||
                                         std::is_convertible_v<const T&, std::string_view>> {};
template <class T>
struct IsSimpleType<std::optional<T>> : IsSimpleType<T> {};

template <class T>
inline constexpr bool IsSimple = IsSimpleType<std::remove_cvref_t<T>>::value;

}  // namespace tumbla
