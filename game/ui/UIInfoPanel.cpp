/*
 * Shows one of four contents in a shared panel, with a title to match. Awake collects the parts by
 * name into handles and draws the default type; SetType stores another type and draws again
 * through the same Refresh. A SetType that came before Awake would find the handles still empty,
 * but the type is kept and Awake's own Refresh would draw it.
 */
#include "game/ui/UIInfoPanel.h"

#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/platform/UrlOpener.h"
#include "engine/settings/Settings.h"
#include "engine/ui/Graphic.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UiTextFor.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "UIInfoPanel";

// A name that is not in the layout gives an empty handle. The helpers below check what a handle
// resolves to, so a missing part is skipped instead of crashing.
ObjectHandle Find(GameObject& panel, std::string_view name) {
    GameObject* o = FindInPanel(panel, name);
    return o ? o->Handle() : ObjectHandle{};
}

void Activate(ObjectHandle h, bool on) {
    if (GameObject* o = h.Get()) o->SetActive(on);
}

void SetText(ObjectHandle h, const std::string& text) {
    GameObject* o = h.Get();
    if (auto* t = o ? o->GetComponent<UiText>() : nullptr) t->text = text;
}

std::string TextOf(ObjectHandle h) {
    GameObject* o = h.Get();
    auto* t = o ? o->GetComponent<UiText>() : nullptr;
    return t ? t->text : std::string();
}

void OpenTerms() {
    // The address is read at the click, not at Awake. An empty setting skips OpenUrl and ends in
    // the same log line as a failed opening.
    const std::string url = Settings::Global().GetString("backend.termsUrl");
    if (url.empty() || UrlOpener::OpenUrl(url) != OpenResult::Started)
        Log::W(kTag, "the terms page {0} could not be opened", url);
}

}  // namespace

void UIInfoPanel::Awake() {
    GameObject& panel = Owner();
    textTitle = Find(panel, "textTitle");
    contentTip = Find(panel, "contentTip");
    contentRule = Find(panel, "contentRule");
    contentProbability = Find(panel, "contentProbability");
    contentTerm = Find(panel, "contentTerm");
    appleHintText = Find(panel, "appleHintText");
    btnTerms = Find(panel, "btnTerms");
    textTerms = Find(panel, "textTerms");
    textProbability = Find(panel, "textProbability");
    Activate(appleHintText, false);
    BindButton(panel, "btnCancel", [] {
        if (PanelManager* panels = PanelManager::Instance()) panels->Close(UI::UIINFOPANEL);
    });
    if (btnTerms) BindButton(panel, "btnTerms", OpenTerms);
    Refresh();
}

UIInfoPanel& UIInfoPanel::SetType(InfoType value) {
    type = value;
    // Refresh runs even when the type stays the same, so setting Probability again asks for new
    // odds.
    Refresh();
    return *this;
}

std::string UIInfoPanel::TitleText() const { return TextOf(textTitle); }
std::string UIInfoPanel::ProbabilityText() const { return TextOf(textProbability); }

void UIInfoPanel::Refresh() {
    Activate(contentTip, type == InfoType::Tip);
    Activate(contentRule, type == InfoType::Rule);
    Activate(contentProbability, type == InfoType::Probability);
    Activate(contentTerm, type == InfoType::Term);
    switch (type) {
        case InfoType::Tip: SetText(textTitle, UiTextFor(1049, "Tips")); break;
        case InfoType::Rule: SetText(textTitle, UiTextFor(1062, "Rule")); break;
        case InfoType::Probability: {
            SetText(textTitle, UiTextFor(1049, "Tips"));
            std::string odds = InfoOddsDoor::Get().OddsText();
            // An empty answer means the odds are not available, so the player gets the text of key
            // 7600 instead of a blank page.
            if (odds.empty()) odds = UiTextFor(7600, "The odds cannot be shown right now.");
            SetText(textProbability, odds);
            break;
        }
        case InfoType::Term: {
            SetText(textTitle, UiTextFor(1061, "Terms of Service"));
            // The file is loaded only while the text is empty: later visits reuse it, and a failed
            // load leaves it empty, so the next visit tries again.
            if (TextOf(textTerms).empty()) {
                const auto terms = TextAsset::Load(TERMSPATH);
                SetText(textTerms, terms ? *terms : std::string());
            }
            break;
        }
    }
}

}  // namespace tumbla
