#pragma once
// Every label of the UI shell goes through UiTextFor: the text of language
// key `key`, or `fallback` (the English text) while no language table
// answers. The localization module points it at its table with
// SetUiTextSource. The keys are listed in game/ui/KEYS.md.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "game/presentation/LanguageHelper.h"

namespace tumbla {

class UiText;

std::string UiTextFor(int32_t key, const std::string& fallback);
// `source` gives the text of a key, "" when it has none.
void SetUiTextSource(std::function<std::string(int32_t key)> source);

// On a Text of a template: "fields": { "key": 7101 } swaps the text for the
// key's text when the object wakes; the Text's own text is the fallback. It
// is a LanguageHelper, so a language change (LanguageHelper::ApplyAll) sets
// it again from the new table.
class PanelText : public LanguageHelper {
public:
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Awake() override;
    void Apply() override;

private:
    std::string fallback;  // the text as laid out
};

}  // namespace tumbla
