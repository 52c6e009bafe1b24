#pragma once
// Readers for the serialized fields the graphics components share. Every
// reader leaves `out` unchanged and logs a warning (naming `what`) when the
// field is present but malformed; a missing field is not an error.

#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

namespace tumbla::fields {

// [r, g, b], [r, g, b, a] (0-1) or "#RRGGBB" / "#RRGGBBAA".
void ReadColor(const nlohmann::json& f, std::string_view key, glm::vec4& out, std::string_view what);
void ReadVec2(const nlohmann::json& f, std::string_view key, glm::vec2& out, std::string_view what);
void ReadVec3(const nlohmann::json& f, std::string_view key, glm::vec3& out, std::string_view what);
void ReadFloat(const nlohmann::json& f, std::string_view key, float& out, std::string_view what);
void ReadInt(const nlohmann::json& f, std::string_view key, int& out, std::string_view what);
void ReadBool(const nlohmann::json& f, std::string_view key, bool& out, std::string_view what);
void ReadString(const nlohmann::json& f, std::string_view key, std::string& out, std::string_view what);

// Parses a colour value on its own; false when malformed.
bool ParseColor(const nlohmann::json& value, glm::vec4& out);

}  // namespace tumbla::fields
