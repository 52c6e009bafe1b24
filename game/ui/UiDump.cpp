/*
 * Builds one JSON object from the live panel manager by reading it section by section, and then
 * adds the fields other code has registered. Sections for the mask, toast and loading overlay
 * start from inactive defaults and gain details while their object exists. The settings and info
 * sections appear just while those panels are found. The registered functions are kept in a static
 * map and called anew at each dump.
 */
#include "game/ui/UiDump.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/core/UI.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UIInfoPanel.h"
#include "game/ui/UISettingPanel.h"

namespace tumbla {

namespace {
// The map is created on first use, so a field can be registered at any point of the start-up
// without depending on the order of static objects.
std::map<std::string, std::function<nlohmann::json()>>& Fields() {
    static std::map<std::string, std::function<nlohmann::json()>> fields;
    return fields;
}

// Gives an empty string for an object without a parent.
std::string ParentName(const GameObject& o) {
    Transform* p = o.transform.Parent();
    return p ? p->Owner().name : std::string();
}
}  // namespace

nlohmann::json DumpUi(const PanelManager* panels) {
    nlohmann::json out = nlohmann::json::object();
    // Without a manager the result is an empty object, and the registered fields are not asked
    // either.
    if (!panels) return out;
    nlohmann::json layers = nlohmann::json::object();
    for (int32_t layer = 1; layer <= 4; ++layer) {
        nlohmann::json list = nlohmann::json::array();
        if (Transform* root = panels->GetLayer(layer)) {
            for (Transform* child : root->Children()) {
                const std::string& name = child->Owner().name;
                // A layer can hold children the manager does not know as panels; those are left
                // out.
                if (!panels->GetUI(name)) continue;
                list.push_back({{"name", name},
                                {"active", child->Owner().ActiveSelf()},
                                {"closing", panels->IsClosing(name)}});
            }
        }
        // The key is written even when the layer is absent or empty, so "Layer1" to "Layer4" are
        // there in each dump made with a manager.
        layers["Layer" + std::to_string(layer)] = std::move(list);
    }
    out["layers"] = std::move(layers);
    out["records"] = panels->Records();
    // The owner comes from the manager and is reported even without a mask object; layer, index
    // and alpha are missing then.
    nlohmann::json mask = {{"owner", panels->MaskOwner()}, {"active", false}};
    if (GameObject* m = panels->MaskObject().Get()) {
        mask["active"] = m->ActiveSelf();
        mask["layer"] = ParentName(*m);
        mask["index"] = m->transform.GetSiblingIndex();
        if (UiImage* image = m->GetComponent<UiImage>()) mask["alpha"] = image->color.a;
    }
    out["mask"] = std::move(mask);
    nlohmann::json toast = {{"active", false}, {"text", panels->ToastText()}};
    if (GameObject* t = panels->ToastObject().Get()) {
        toast["active"] = t->ActiveSelf();
        toast["y"] = t->transform.LocalPosition().y;
    }
    out["toast"] = std::move(toast);
    nlohmann::json loading = {{"active", false}};
    if (GameObject* l = panels->LoadingObject().Get()) {
        loading["active"] = l->ActiveSelf();
        loading["layer"] = ParentName(*l);
    }
    out["loading"] = std::move(loading);
    out["noBlock"] = panels->NoBlockUI();
    // The sprite names tell the switch positions, as they are worked out from the current state
    // and not read from the images.
    if (const auto* settings = panels->GetPanel<UISettingPanel>(UI::UISETTINGPANEL))
        out["settings"] = {{"voice", settings->VoiceSprite()}, {"vibrate", settings->VibrateSprite()}};
    if (const auto* info = panels->GetPanel<UIInfoPanel>(UI::UIINFOPANEL))
        out["info"] = {{"type", static_cast<int32_t>(info->type)},
                       {"title", info->TitleText()},
                       {"probability", info->ProbabilityText()}};
    // Runs last, so a registered field named "mask" or "toast" would replace the built-in section
    // of that name.
    for (const auto& [key, field] : Fields()) out[key] = field();
    return out;
}

void SetUiDumpField(const std::string& key, std::function<nlohmann::json()> field) {
    // Registering a key again replaces its function. An empty function is never stored, since
    // calling one in DumpUi would throw.
    if (field)
        Fields()[key] = std::move(field);
    else
        Fields().erase(key);
}

}  // namespace tumbla
