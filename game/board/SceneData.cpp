/*
 * Converts the board snapshot to and from a CBOR blob and keeps the decoded form at hand. Store
 * encodes the struct, hands the record to UserData and refreshes a one-entry cache; Load takes the
 * record from UserData and decodes it when its pointer differs from the cached one. Decode checks
 * shapes and integer ranges as it goes, so a damaged blob ends as a default SceneData in Load
 * instead of an exception. The JSON keys and the order of the rotation numbers must stay the same
 * in Encode and Decode.
 */
#include "game/board/SceneData.h"

#include <cstdint>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "game/foundation/Log.h"
#include "game/state/UserData.h"

namespace tumbla {

namespace {

nlohmann::json V3Json(const Vector3Serializer& v) { return {v.x, v.y, v.z}; }

bool ReadV3(const nlohmann::json& j, Vector3Serializer& v) {
    if (!j.is_array() || j.size() != 3) return false;
    v.x = j[0].get<float>(), v.y = j[1].get<float>(), v.z = j[2].get<float>();
    return true;
}

// A whole number that fits; anything else (a fraction, 1e20) is damage, not
// a value to convert.
int32_t ReadInt(const nlohmann::json& j) {
    // Unsigned is tested first because is_number_integer is true for both kinds, and a huge
    // unsigned value read as int64_t could wrap to a negative. 3000000000 fails the first test, -1
    // passes the second, 2.0 is a float and fails.
    const bool fits = j.is_number_unsigned()  ? j.get<uint64_t>() <= INT32_MAX
                      : j.is_number_integer() ? j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX
                                              : false;
    if (!fits) {
        // The replace handler keeps dump from throwing on a string with invalid UTF-8 while the
        // error text is built.
        throw std::out_of_range("not a 32-bit whole number: " +
                                j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    return static_cast<int32_t>(j.get<int64_t>());
}

}  // namespace

std::string SceneData::Encode(const SceneData& data) {
    nlohmann::json j;
    nlohmann::json items = nlohmann::json::array();
    for (const WigetData& w : data.wigetDatas) {
        // The rotation is written x, y, z, w, while the glm::quat constructor takes w first.
        items.push_back({{"pos", V3Json(w.pos)},
                         {"rotate", {w.rotate.x, w.rotate.y, w.rotate.z, w.rotate.w}},
                         {"scale", V3Json(w.scale)},
                         {"dropType", w.dropType},
                         {"tag", w.tag}});
    }
    j["wigetDatas"] = std::move(items);
    j["lights"] = data.lights;
    j["rewardTypes"] = data.rewardTypes;
    j["gameStage"] = data.gameStage;
    j["sceneState"] = data.sceneState;
    j["countTime"] = data.countTime;
    const std::vector<uint8_t> cbor = nlohmann::json::to_cbor(j);
    return std::string(cbor.begin(), cbor.end());
}

bool SceneData::Decode(const std::string& bytes, SceneData& out) {
    // Decoding fills a local, so the caller's out stays untouched on every false return.
    SceneData d;
    try {
        const nlohmann::json j = nlohmann::json::from_cbor(bytes);
        for (const auto& w : j.at("wigetDatas")) {
            WigetData item;
            const auto& r = w.at("rotate");
            if (!ReadV3(w.at("pos"), item.pos) || !ReadV3(w.at("scale"), item.scale) || !r.is_array() ||
                r.size() != 4)
                return false;
            item.rotate = {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
            item.dropType = ReadInt(w.at("dropType"));
            item.tag = w.at("tag").get<std::string>();
            d.wigetDatas.push_back(std::move(item));
        }
        d.lights = j.at("lights").get<std::array<bool, SLOTS_COUNT>>();
        const auto& rewardTypes = j.at("rewardTypes");
        // The size is checked by hand because operator[] on a const array does no bounds check.
        if (!rewardTypes.is_array() || rewardTypes.size() != SLOTS_COUNT) return false;
        for (size_t i = 0; i < SLOTS_COUNT; ++i) d.rewardTypes[i] = ReadInt(rewardTypes[i]);
        d.gameStage = ReadInt(j.at("gameStage"));
        d.sceneState = ReadInt(j.at("sceneState"));
        d.countTime = ReadInt(j.at("countTime"));
    } catch (const std::out_of_range& e) {
        // ReadInt throws the standard out_of_range; the library's own out_of_range derives from
        // json::exception instead, so both handlers are needed.
        Log::W("SceneData", "unreadable board snapshot: {0}", std::string(e.what()));
        return false;
    } catch (const nlohmann::json::exception& e) {
        Log::W("SceneData", "unreadable board snapshot: {0}", std::string(e.what()));
        return false;
    }
    out = std::move(d);
    return true;
}

namespace {

// The last record read or written, decoded: collectors write their light and
// tier on every pass, which must not decode the whole snapshot each time.
struct Cache {
    std::shared_ptr<OpaqueRecord> record;
    SceneData data;
};
Cache& TheCache() {
    static Cache cache;
    return cache;
}

}  // namespace

SceneData SceneData::Load() {
    std::shared_ptr<OpaqueRecord> record = UserData::SceneData();
    Cache& cache = TheCache();
    // Comparing pointers is enough while records are replaced, not edited: changing the bytes of a
    // cached record in place would go unnoticed. The cache's shared_ptr also keeps the address
    // from being reused by a new record.
    if (record && record == cache.record) return cache.data;
    SceneData data;
    if (record && !record->bytes.empty() && !Decode(record->bytes, data)) data = SceneData{};
    cache.record = record;
    cache.data = data;
    return data;
}

void SceneData::Store(const SceneData& data) {
    auto record = std::make_shared<OpaqueRecord>();
    record->typeName = "SceneData";
    record->bytes = Encode(data);
    UserData::SetSceneData(record);
    Cache& cache = TheCache();
    // The pointer is read back through the getter Load uses, so the next Load compares like with
    // like.
    cache.record = UserData::SceneData();
    cache.data = data;
}

}  // namespace tumbla
