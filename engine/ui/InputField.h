#pragma once
// A one-line text entry box: focus by pressing it, ASCII typing from the
// frame's text input, Backspace/Delete, caret movement (Left, Right, Home,
// End), Enter or losing focus ends the edit.
//
// Template fields: "text", "characterLimit" (0 = none), "contentType"
//   ("Standard" | "IntegerNumber" | "Digits" | "EmailAddress"),
//   "textComponent" (path of the UiText that shows the text),
//   "placeholder" (path of an object shown while the text is empty and the
//   field is not focused), plus the Selectable fields.
// Characters outside printable ASCII are dropped. While focused, the shown
// text carries a '|' caret at the caret position, blinking every 0.5 s of
// real time.

#include <string>

#include "engine/core/Handles.h"
#include "engine/ui/Selectable.h"

namespace tumbla {

class UiText;

class InputField : public Selectable, public ISelectHandler, public IKeyboardHandler {
public:
    enum class ContentType { Standard, IntegerNumber, Digits, EmailAddress };

    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    ComponentRef<UiText> textComponent;
    ObjectHandle placeholder;
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Awake() override;
    void Update() override;
    void OnDisable() override;

    const std::string& Text() const { return text; }
    // Filters by content type and limit, then notifies onValueChanged if the text changed.
    void SetText(const std::string& value);
    bool IsFocused() const { return focused; }
    int CaretPosition() const { return caret; }

    // Whether `c` may be inserted at `position` of `current` for this content type.
    bool Accepts(const std::string& current, int position, char c) const;

    void OnSelect() override;
    void OnDeselect() override;
    void OnKeyboard(const InputState& input) override;

private:
    void Insert(char c);
    void RefreshDisplay();
    std::string text;
    int caret = 0;
    bool focused = false;
    double focusTime = 0.0;
};

}  // namespace tumbla
