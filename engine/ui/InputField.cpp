/*
 * Edits a single line of text from the frame's keys and characters and mirrors it into a UiText.
 * Template text, SetText and typing all go through Insert, which asks Accepts about one character
 * at a time, so the same filter applies to them. The caret is an index from 0 to the text's
 * length. Focus arrives through OnSelect, OnKeyboard then edits, and OnDeselect ends the edit;
 * code that changes text, caret or focus calls RefreshDisplay afterwards.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/input/InputState.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace tumbla {

void InputField::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    Selectable::ReadFields(f, context);
    characterLimit = f.value("characterLimit", characterLimit);
    const std::string type = f.value("contentType", std::string());
    if (type == "Standard") contentType = ContentType::Standard;
    else if (type == "IntegerNumber") contentType = ContentType::IntegerNumber;
    else if (type == "Digits") contentType = ContentType::Digits;
    else if (type == "EmailAddress") contentType = ContentType::EmailAddress;
    else if (!type.empty()) EngineLog::Write(LogSeverity::Warning, "ui: unknown input content type " + type);
    if (f.contains("textComponent")) textComponent = context.FindComponent<UiText>(f.value("textComponent", ""));
    if (f.contains("placeholder")) placeholder = context.FindHandle(f.value("placeholder", ""));
    // Stored unfiltered here; Awake puts it through Insert.
    text = f.value("text", text);
}

void InputField::Awake() {
    Selectable::Awake();
    // Re-entered character by character, so with Digits "12a3" starts as "123". No onValueChanged
    // is raised for it.
    const std::string initial = text;
    text.clear();
    for (char c : initial) {
        caret = static_cast<int>(text.size());
        Insert(c);
    }
    caret = static_cast<int>(text.size());
    RefreshDisplay();
}

void InputField::Update() {
    Selectable::Update();
    if (focused) RefreshDisplay();  // caret blink
}

void InputField::OnDisable() {
    if (focused) {
        // Clearing the selection keeps the event system from still pointing at this field, and
        // ends the edit through OnDeselect. The direct call covers a field that is focused but not
        // selected there.
        if (EventSystem* es = EventSystem::Current(); es && es->Selected() == OwnerHandle()) es->SetSelected({});
        else OnDeselect();
    }
    Selectable::OnDisable();
}

bool InputField::Accepts(const std::string& current, int position, char c) const {
    // Also drops the bytes of multi-byte UTF-8 characters: they are negative where char is signed
    // and above 0x7E where it is not.
    if (c < 0x20 || c > 0x7E) return false;
    if (characterLimit > 0 && static_cast<int>(current.size()) >= characterLimit) return false;
    switch (contentType) {
        case ContentType::Standard:
            return true;
        case ContentType::Digits:
            return c >= '0' && c <= '9';
        case ContentType::IntegerNumber:
            // Nothing may go in front of a leading minus: in "-5" a digit is refused at position 0
            // and accepted at 1.
            if (c >= '0' && c <= '9') return !(position == 0 && !current.empty() && current[0] == '-');
            return c == '-' && position == 0 && (current.empty() || current[0] != '-');
        case ContentType::EmailAddress: {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
            if (c == '@') return current.find('@') == std::string::npos;
            if (c == '.') {
                // Both neighbours count, since the caret may stand on either side of a dot: in
                // "a.b" a second dot is refused at 1 and at 2.
                const bool afterDot = position > 0 && current[position - 1] == '.';
                const bool beforeDot = position < static_cast<int>(current.size()) && current[position] == '.';
                return !afterDot && !beforeDot;
            }
            return std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr;
        }
    }
    return false;
}

void InputField::Insert(char c) {
    // A refused character leaves text and caret alone, so the rest of the input still lands in
    // order.
    if (!Accepts(text, caret, c)) return;
    text.insert(text.begin() + caret, c);
    ++caret;
}

void InputField::SetText(const std::string& value) {
    const std::string old = text;
    text.clear();
    caret = 0;
    for (char c : value) Insert(c);
    caret = static_cast<int>(text.size());
    RefreshDisplay();
    // Compared after filtering, so a value that filters down to the old text raises nothing.
    if (text != old) onValueChanged.Invoke(text);
}

void InputField::OnSelect() {
    if (!IsInteractable()) return;
    focused = true;
    // Restarts the blink in its visible half.
    focusTime = Time::RealtimeSinceStartup();
    caret = static_cast<int>(text.size());
    RefreshDisplay();
}

void InputField::OnDeselect() {
    if (!focused) return;
    // Cleared before the listeners run, so a nested call returns at the guard and onEndEdit fires
    // once per edit.
    focused = false;
    RefreshDisplay();
    onEndEdit.Invoke(text);
}

void InputField::OnKeyboard(const InputState& input) {
    if (!focused) return;
    if (!IsInteractable()) {
        OnDeselect();
        return;
    }
    const std::string old = text;
    const int size = static_cast<int>(text.size());
    // The iterator arithmetic below needs a caret within the text.
    caret = std::clamp(caret, 0, size);
    if (input.KeyDown(Key::Backspace) && caret > 0) {
        text.erase(text.begin() + caret - 1);
        --caret;
    }
    if (input.KeyDown(Key::Delete) && caret < static_cast<int>(text.size())) text.erase(text.begin() + caret);
    if (input.KeyDown(Key::Left)) caret = std::max(0, caret - 1);
    if (input.KeyDown(Key::Right)) caret = std::min(static_cast<int>(text.size()), caret + 1);
    if (input.KeyDown(Key::Home)) caret = 0;
    if (input.KeyDown(Key::End)) caret = static_cast<int>(text.size());
    // Typed characters go in after the editing keys: "ab" with Backspace and 'x' in one frame
    // becomes "ax". Listeners hear of the frame's edits once.
    for (char c : input.TextThisFrame()) Insert(c);
    if (text != old) {
        focusTime = Time::RealtimeSinceStartup();  // caret stays visible while typing
        onValueChanged.Invoke(text);
    }
    RefreshDisplay();
    // Handled last so that onEndEdit carries this frame's typing and follows its onValueChanged.
    if (input.KeyDown(Key::Enter)) {
        if (EventSystem* es = EventSystem::Current(); es && es->Selected() == OwnerHandle()) es->SetSelected({});
        else OnDeselect();
    }
}

void InputField::RefreshDisplay() {
    if (UiText* t = textComponent.Get()) {
        std::string shown = text;
        if (focused) {
            const double since = Time::RealtimeSinceStartup() - focusTime;
            // Visible at 0.2 s, hidden at 0.7 s, visible again at 1.1 s.
            if (std::fmod(since, 1.0) < 0.5) {
                const size_t at = std::min<size_t>(static_cast<size_t>(std::max(caret, 0)), text.size());
                shown = text.substr(0, at) + '|' + text.substr(at);
            }
        }
        t->text = shown;
        t->richText = false;  // typed '<' must not turn into markup
    }
    if (GameObject* p = placeholder.Get()) {
        const bool show = text.empty() && !focused;
        // Update comes through here each frame while focused, so SetActive is called only on a
        // real change.
        if (p->ActiveSelf() != show) p->SetActive(show);
    }
}

}  // namespace tumbla
