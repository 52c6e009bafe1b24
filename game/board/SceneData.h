#pragma once
// The board snapshot kept in the player's save file (attribute SCENEDATA):
// the items on the table, the collectors' lights and tiers, the day/night
// stage. Encoded into the store's opaque record by this module; the field
// names are the persisted names.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace tumbla {

struct OpaqueRecord;

struct Vector3Serializer {
    float x = 0, y = 0, z = 0;
    void Fill(const glm::vec3& v) { x = v.x, y = v.y, z = v.z; }
    glm::vec3 V3() const { return {x, y, z}; }
};

struct QuaternionSerializer {
    float x = 0, y = 0, z = 0, w = 1;
    void Fill(const glm::quat& q) { x = q.x, y = q.y, z = q.z, w = q.w; }
    glm::quat Q() const { return glm::quat(w, x, y, z); }
};

struct WigetData {
    Vector3Serializer pos;     // world position
    QuaternionSerializer rotate;  // local rotation
    Vector3Serializer scale;   // local scale
    int32_t dropType = 0;
    std::string tag;
};

struct SceneData {
    static constexpr int SLOTS_COUNT = 5;
    std::vector<WigetData> wigetDatas;
    std::array<bool, SLOTS_COUNT> lights{};
    std::array<int32_t, SLOTS_COUNT> rewardTypes{-1, -1, -1, -1, -1};
    int32_t gameStage = 0;
    int32_t sceneState = 0;
    int32_t countTime = 0;

    // The record in the player's store, decoded (a fresh one when absent or
    // unreadable; an unreadable one is logged).
    static SceneData Load();
    // Writes the record back into the player's store (not to disk).
    static void Store(const SceneData& data);
    // Encoding of the opaque record's bytes.
    static std::string Encode(const SceneData& data);
    static bool Decode(const std::string& bytes, SceneData& out);
};

}  // namespace tumbla
