#pragma once
// Field lists for the server's JSON records, read and written by one
// description per record:
//
//   template <class V> void Fields(Balance& r, V& v) {
//       v("chips", r.chips); v("coins", r.coins); ...
//   }
//
// Writing: every member is written under its key, except an empty
// std::optional, which is left out (the "absent" of the wire records).
// Reading (outside input): a missing key or a JSON null keeps the member's
// default; a value of the wrong kind keeps the default too and marks the
// read as failed with the key's path in the error text. Integers must be
// whole and fit their type. Nothing throws.

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace tumbla::json_fields {

// Read from the parser's trees; written in declaration order (ordered_json).
using Json = nlohmann::json;
using OutJson = nlohmann::ordered_json;

class Writer;
class Reader;

template <class T>
concept Described = requires(T& t, Writer& w) { Fields(t, w); };

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
OutJson ToValue(const T& v);

class Writer {
public:
    explicit Writer(OutJson& out) : out(out) {}
    template <class T>
    void operator()(const char* key, const T& v) {
        if constexpr (IsOptional<T>::value) {
            if (v) out[key] = ToValue(*v);
        } else {
            out[key] = ToValue(v);
        }
    }

private:
    OutJson& out;
};

template <class T>
OutJson ToValue(const T& v) {
    if constexpr (std::is_same_v<T, Json> || std::is_same_v<T, OutJson>) {
        return OutJson(v);
    } else if constexpr (Described<T>) {
        OutJson obj = OutJson::object();
        Writer w(obj);
        // Fields takes a mutable record so one description serves both
        // directions; the writer only reads through it.
        Fields(const_cast<T&>(v), w);
        return obj;
    } else if constexpr (IsOptional<T>::value) {
        return v ? ToValue(*v) : OutJson(nullptr);
    } else if constexpr (requires { typename T::value_type; } && !std::is_same_v<T, std::string> &&
                         !requires { typename T::mapped_type; }) {
        OutJson arr = OutJson::array();
        for (const auto& e : v) arr.push_back(ToValue(e));
        return arr;
    } else {
        return OutJson(v);
    }
}

class Reader {
public:
    Reader(const Json& obj, std::string path, std::string* error) : obj(obj), path(std::move(path)), error(error) {}

    template <class T>
    void operator()(const char* key, T& v) {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return;
        T parsed{};
        if (ReadValue(*it, parsed, path + "." + key, error)) {
            v = std::move(parsed);
        }
    }

    template <class T>
    static bool ReadValue(const Json& j, T& out, const std::string& where, std::string* error);

private:
    static bool Fail(const std::string& where, std::string* error) {
        if (error && error->empty()) *error = "unexpected value at " + where;
        return false;
    }

    const Json& obj;
    std::string path;
    std::string* error;
};

template <class T>
bool Reader::ReadValue(const Json& j, T& out, const std::string& where, std::string* error) {
    if constexpr (std::is_same_v<T, Json>) {
        out = j;
        return true;
    } else if constexpr (Described<T>) {
        if (!j.is_object()) return Fail(where, error);
        std::string before = error ? *error : std::string();
        Reader r(j, where, error);
        Fields(out, r);
        return !error || *error == before;
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        typename T::value_type inner{};
        if (!ReadValue(j, inner, where, error)) return false;
        out = std::move(inner);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return Fail(where, error);
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        if (j.is_number_integer()) {
            if (j.is_number_unsigned()) {
                const auto u = j.get<std::uint64_t>();
                if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return Fail(where, error);
                out = static_cast<T>(u);
                return true;
            }
            const auto s = j.get<std::int64_t>();
            if (s < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                s > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                return Fail(where, error);
            out = static_cast<T>(s);
            return true;
        }
        if (j.is_number_float()) {
            const double d = j.get<double>();
            if (!std::isfinite(d) || d != std::trunc(d) || d < static_cast<double>(std::numeric_limits<T>::min()) ||
                d > static_cast<double>(std::numeric_limits<T>::max()))
                return Fail(where, error);
            out = static_cast<T>(d);
            return true;
        }
        return Fail(where, error);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return Fail(where, error);
        out = j.get<T>();
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (j.is_string()) {
            out = j.get<std::string>();
            return true;
        }
        if (j.is_number() || j.is_boolean()) {  // a plain value in its text form
            out = j.dump();
            return true;
        }
        return Fail(where, error);
    } else if constexpr (requires { typename T::mapped_type; }) {
        if (!j.is_object()) return Fail(where, error);
        T m;
        for (auto it = j.begin(); it != j.end(); ++it) {
            typename T::mapped_type value{};
            if (!ReadValue(it.value(), value, where + "." + it.key(), error)) return false;
            m.emplace(it.key(), std::move(value));
        }
        out = std::move(m);
        return true;
    } else {
        if (!j.is_array()) return Fail(where, error);
        T list;
        size_t i = 0;
        for (const auto& e : j) {
            typename T::value_type value{};
            if (!ReadValue(e, value, where + "[" + std::to_string(i++) + "]", error)) return false;
            list.push_back(std::move(value));
        }
        out = std::move(list);
        return true;
    }
}

// The JSON tree of a record (or any supported value), members in declaration order.
template <class T>
OutJson ToJson(const T& v) {
    return ToValue(v);
}

// Reads a record from a JSON tree; false (with `error`) when some member
// had the wrong kind. Members read before the bad one keep their values.
template <class T>
bool FromJson(const Json& j, T& out, std::string* error = nullptr) {
    std::string local;
    std::string* e = error ? error : &local;
    e->clear();
    return Reader::ReadValue(j, out, "$", e);
}
template <class T>
bool FromJson(const OutJson& j, T& out, std::string* error = nullptr) {
    return FromJson(Json(j), out, error);
}

}  // namespace tumbla::json_fields
