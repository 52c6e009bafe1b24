#pragma once
// Text widgets that move: a rolling number and extra letter spacing.
//
// Template fields: TextRoll none; TextSpacing "textSpacing" (1). Both need a
// Text on the same object.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"

namespace tumbla {

// Rolls the number a text shows towards a target: every frame the
// accumulator gains (target - cur) x frame time x 2 and the shown value moves
// by its whole part (the fraction is kept), stopping exactly at the target
// once passed. A roll takes about half a second whatever the distance.
// `format` turns the shown value into the text (empty: plain decimal), so a
// balance can roll in its own format (grouped tokens, dollars from cents).
class TextRoll : public Component {
public:
    std::function<std::string(std::int64_t)> format;

    void ChangeText(std::int64_t cur, std::int64_t target);
    void Update() override;

    bool IsRolling() const { return rolling; }
    std::int64_t Shown() const { return shown; }

private:
    void Show(std::int64_t value);
    std::int64_t shown = 0;
    std::int64_t from = 0;
    std::int64_t target = 0;
    double accumulator = 0.0;
    bool rolling = false;
};

// Adds textSpacing canvas units between the characters of the Text while
// enabled (UiText::characterSpacing, used by layout).
class TextSpacing : public Component {
public:
    float textSpacing = 1.0f;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace tumbla
