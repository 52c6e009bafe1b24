#include "game/board/SceneData.h"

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

}  // namespace

std::string SceneData::Encode(const SceneData& data) {
    nlohmann::json j;
    nlohmann::json items = nlohmann::json::array();
    for (const WigetData& w : data.wigetDatas) {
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
            item.dropType = w.at("dropType").get<int32_t>();
            item.tag = w.at("tag").get<std::string>();
            d.wigetDatas.push_back(std::move(item));
        }
        d.lights = j.at("lights").get<std::array<bool, SLOTS_COUNT>>();
        d.rewardTypes = j.at("rewardTypes").get<std::array<int32_t, SLOTS_COUNT>>();
        d.gameStage = j.at("gameStage").get<int32_t>();
        d.sceneState = j.at("sceneState").get<int32_t>();
        d.countTime = j.at("countTime").get<int32_t>();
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
    cache.record = UserData::SceneData();
    cache.data = data;
}

}  // namespace tumbla
