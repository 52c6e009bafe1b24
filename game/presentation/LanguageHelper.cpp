/*
 * Puts the text for a language key into the text widget on the same object. Awake enters the
 * helper in a static list and OnDestroy takes it out, so ApplyAll can refresh the helpers that
 * exist after the table changes without calling into destroyed ones.
 */
#include "game/presentation/LanguageHelper.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/ui/Graphic.h"
#include "game/presentation/LocalizationManager.h"

namespace tumbla {
namespace {

std::vector<LanguageHelper*>& Live() {
    static std::vector<LanguageHelper*> helpers;
    return helpers;
}

}  // namespace

std::string LanguageHelper::GetText(int key) { return LocalizationManager::Instance().Get(key); }

void LanguageHelper::ReadFields(const nlohmann::json& fields, const TemplateContext& /*context*/) {
    // A missing or non-integer value, such as "1049" in quotes, leaves `key` unchanged.
    if (auto it = fields.find("textKey"); it != fields.end() && it->is_number_integer()) key = it->get<int>();
}

void LanguageHelper::Awake() {
    Live().push_back(this);
    Apply();
}

void LanguageHelper::OnDestroy() {
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void LanguageHelper::Apply() {
    if (key <= 0) return;
    // The layout pass fits a content-size fitter to the new text.
    if (UiText* text = Owner().GetComponent<UiText>()) text->text = GetText(key);
}

void LanguageHelper::ApplyAll() {
    // Walks a copy, so a helper that registers during Apply cannot invalidate the loop.
    for (LanguageHelper* helper : std::vector<LanguageHelper*>(Live())) helper->Apply();
}

void RegisterLanguageComponents() { ComponentRegistry::Register<LanguageHelper>("LanguageHelper"); }

}  // namespace tumbla
