/*
 * Reads fixed-length number arrays from JSON fields into glm vectors, returning the caller's
 * fallback whenever the field does not fit.
 */
#pragma once
// Readers for the board components' scene fields; bad values keep the default.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

namespace tumbla::board_fields {

inline glm::vec3 Vec3(const nlohmann::json& f, const char* key, glm::vec3 fallback) {
    auto it = f.find(key);
    // The array must match exactly: a missing key, [1, 2] or [1, "2", 3] gives the whole fallback,
    // not a partly filled vector. Checking types first also keeps get from throwing on a string.
    if (it == f.end() || !it->is_array() || it->size() != 3) return fallback;
    for (const auto& v : *it)
        if (!v.is_number()) return fallback;
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

inline glm::vec2 Vec2(const nlohmann::json& f, const char* key, glm::vec2 fallback) {
    auto it = f.find(key);
    if (it == f.end() || !it->is_array() || it->size() != 2) return fallback;
    for (const auto& v : *it)
        if (!v.is_number()) return fallback;
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

}  // namespace tumbla::board_fields
