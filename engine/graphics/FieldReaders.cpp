/*
 * Reads typed values out of JSON component fields while keeping the caller's defaults. Each reader
 * fetches the value through Get, checks its JSON type, and then either writes the result or calls
 * Warn. Colours and vectors are first parsed into local arrays, so a value that fails halfway does
 * not reach the caller.
 */
#include "engine/graphics/FieldReaders.h"

#include <cstdlib>

#include "engine/base/EngineLog.h"

namespace tumbla::fields {

namespace {

void Warn(std::string_view what, std::string_view key, std::string_view expected) {
    EngineLog::Write(LogSeverity::Warning, std::string("[graphics] ") + std::string(what) + ": field \"" +
                                               std::string(key) + "\" is not " + std::string(expected) +
                                               "; keeping the default");
}

// An explicit null counts as missing, as does any key when f is not an object, so the default
// stays without a warning.
const nlohmann::json* Get(const nlohmann::json& f, std::string_view key) {
    if (!f.is_object()) return nullptr;
    auto it = f.find(key);
    return it == f.end() || it->is_null() ? nullptr : &*it;
}

// Accepts minCount to N numbers. It may have filled part of out before it meets a bad element, so
// callers pass a scratch array and copy it only on success.
template <int N>
bool ReadNumbers(const nlohmann::json& v, float (&out)[N], int minCount) {
    if (!v.is_array() || static_cast<int>(v.size()) < minCount || static_cast<int>(v.size()) > N) return false;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ParseColor(const nlohmann::json& value, glm::vec4& out) {
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        // One '#' plus three or four pairs of hex digits.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        float c[4] = {0, 0, 0, 1};
        // i steps over digit pairs and k over channels. For "#FF8000" the pairs give 255, 128 and
        // 0, so the colour is (1, 0.502, 0) and alpha keeps its preset 1.
        for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) return false;
            c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    float c[4] = {0, 0, 0, 1};
    // Three numbers leave alpha at 1. The values are not clamped, so components above 1 pass
    // through.
    if (!ReadNumbers<4>(value, c, 3)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

void ReadColor(const nlohmann::json& f, std::string_view key, glm::vec4& out, std::string_view what) {
    const nlohmann::json* v = Get(f, key);
    if (v && !ParseColor(*v, out)) Warn(what, key, "a colour ([r,g,b(,a)] or \"#RRGGBB(AA)\")");
}

void ReadVec2(const nlohmann::json& f, std::string_view key, glm::vec2& out, std::string_view what) {
    const nlohmann::json* v = Get(f, key);
    if (!v) return;
    float c[2];
    if (ReadNumbers<2>(*v, c, 2))
        out = {c[0], c[1]};
    else
        Warn(what, key, "[x, y]");
}

void ReadVec3(const nlohmann::json& f, std::string_view key, glm::vec3& out, std::string_view what) {
    const nlohmann::json* v = Get(f, key);
    if (!v) return;
    float c[3];
    if (ReadNumbers<3>(*v, c, 3))
        out = {c[0], c[1], c[2]};
    else
        Warn(what, key, "[x, y, z]");
}

void ReadFloat(const nlohmann::json& f, std::string_view key, float& out, std::string_view what) {
    const nlohmann::json* v = Get(f, key);
    if (!v) return;
    // Integers pass as well: 2 is read as 2.0.
    if (v->is_number())
        out = v->get<float>();
    else
        Warn(what, key, "a number");
}

void ReadInt(const nlohmann::json& f, std::string_view key, int& out, std::string_view what) {
    const nlohmann::json* v = Get(f, key);
    if (!v) return;
    // A number written with a fraction, even 3.0, is a float in JSON terms and is refused.
    if (v->is_number_integer())
        out = v->get<int>();
    else
        Warn(what, key, "an integer");
}

void ReadBool(const nlohmann::json& f, std::string_view key, bool& out, std::string_view what) {
    const nlohmann::json* v = Get(f, key);
    if (!v) return;
    // The numbers 0 and 1 are not accepted as booleans.
    if (v->is_boolean())
        out = v->get<bool>();
    else
        Warn(what, key, "true or false");
}

void ReadString(const nlohmann::json& f, std::string_view key, std::string& out, std::string_view what) {
    const nlohmann::json* v = Get(f, key);
    if (!v) return;
    if (v->is_string())
        out = v->get<std::string>();
    else
        Warn(what, key, "a string");
}

}  // namespace tumbla::fields
