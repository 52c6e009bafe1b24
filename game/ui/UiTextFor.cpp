/*
 * Keeps one replaceable text source for the whole program and falls back to the caller's text when
 * the source is unset or answers with an empty string. PanelText applies the same lookup to a
 * label.
 */
#include "game/ui/UiTextFor.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace tumbla {

namespace {
std::function<std::string(int32_t)>& Source() {
    static std::function<std::string(int32_t)> source;
    return source;
}
}  // namespace

std::string UiTextFor(int32_t key, const std::string& fallback) {
    // Calling an empty std::function would throw, so an unset source is skipped.
    if (Source()) {
        std::string text = Source()(key);
        if (!text.empty()) return text;
    }
    return fallback;
}

void SetUiTextSource(std::function<std::string(int32_t key)> source) { Source() = std::move(source); }

void PanelText::ReadFields(const nlohmann::json& fields, const TemplateContext&) {
    if (auto k = fields.find("key"); k != fields.end() && k->is_number_integer()) key = k->get<int32_t>();
}

void PanelText::Awake() {
    // Taken before the base class wakes, while the label still holds its laid-out text and no
    // translation has replaced it.
    if (UiText* text = Owner().GetComponent<UiText>()) fallback = text->text;
    LanguageHelper::Awake();
}

void PanelText::Apply() {
    // A key of 0 or less leaves the label as it is.
    if (key <= 0) return;
    if (UiText* text = Owner().GetComponent<UiText>()) text->text = UiTextFor(key, fallback);
}

}  // namespace tumbla
