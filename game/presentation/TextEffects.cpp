/*
 * Changes the UiText on the component's own object, looking it up at each write and skipping the
 * write when there is none.
 */
#include "game/presentation/TextEffects.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"

namespace tumbla {

void TextRoll::ChangeText(std::int64_t cur, std::int64_t to) {
    from = cur;
    target = to;
    accumulator = 0.0;
    rolling = cur != to;
    Show(rolling ? cur : to);
}

void TextRoll::Update() {
    if (!rolling) return;
    // Rolling 100 to 160 with 0.02 s frames adds 60 x 0.02 x 2 = 2.4 per frame: the text shows
    // 102, then 104, then 107 as the fractions add up.
    accumulator += static_cast<double>(target - from) * Time::DeltaTime() * 2.0;
    // Truncation treats both directions alike: -2.4 moves by -2 and keeps -0.4.
    const double whole = std::trunc(accumulator);
    accumulator -= whole;
    std::int64_t next = shown + static_cast<std::int64_t>(whole);
    const bool passed = target >= from ? next >= target : next <= target;
    if (passed) {
        next = target;
        rolling = false;
    }
    Show(next);
}

void TextRoll::Show(std::int64_t value) {
    shown = value;
    if (UiText* text = Owner().GetComponent<UiText>())
        text->text = format ? format(value) : std::to_string(value);
}

void TextSpacing::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    textSpacing = f.value("textSpacing", textSpacing);
}

void TextSpacing::OnEnable() {
    if (UiText* text = Owner().GetComponent<UiText>()) text->characterSpacing = textSpacing;
}

void TextSpacing::OnDisable() {
    if (UiText* text = Owner().GetComponent<UiText>()) text->characterSpacing = 0.0f;
}

}  // namespace tumbla
