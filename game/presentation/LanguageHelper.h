#pragma once
// Fills the text widget of its object from a language key when created
// (key > 0; 0 leaves the text as laid out). Templates name it with the key:
//   { "type": "LanguageHelper", "fields": { "textKey": 1049 } }
// Code asks through GetText(1049) / GetText(4021, a, b), so the language
// file check finds every key in use by those two spellings.

#include <string>

#include "engine/core/Component.h"
#include "game/foundation/StringExtension.h"

namespace tumbla {

class LanguageHelper : public Component {
public:
    int key = 0;

    // The text of `key` in the current language.
    static std::string GetText(int key);
    // The text of `key` used as a format: {0}, {1}, ...
    template <class... Args>
    static std::string GetText(int key, const Args&... args) {
        return StringExtension::Format(GetText(key), args...);
    }

    // Sets the text again from the current table (a language change).
    virtual void Apply();
    // Every live helper applies again.
    static void ApplyAll();

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Awake() override;
    void OnDestroy() override;
};

// Registers LanguageHelper with the component registry.
void RegisterLanguageComponents();

}  // namespace tumbla
