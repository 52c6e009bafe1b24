/*
 * Draws two switches from state that lives elsewhere and keeps no copy of it: the effect volume in
 * SoundManager and the vibration flag in UserData. A tap changes that state and then calls
 * Refresh, which asks for both sprite names again. Awake already draws with the sprite names, so
 * ReadFields has to run before it.
 */
#include "game/ui/UISettingPanel.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/presentation/SoundManager.h"
#include "game/state/Account.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "UISettingPanel";

// A field that is missing or not a string leaves `into` as it was, so the defaults from the class
// stay.
void ReadString(const nlohmann::json& fields, const char* name, std::string& into) {
    if (auto it = fields.find(name); it != fields.end() && it->is_string()) into = it->get<std::string>();
}

// Looks the manager up once for both calls; without one, neither the close nor the show happens.
void CloseAndShow(const char* next) {
    PanelManager* panels = PanelManager::Instance();
    if (!panels) return;
    panels->Close(UI::UISETTINGPANEL);
    panels->Show(next);
}

// Bound means that an account exists and its optional id holds a non-empty string; an id of ""
// counts as unbound.
bool ProfileBound() {
    const auto account = UserData::AccountInfo();
    return account && account->fbUserInfo.id && !account->fbUserInfo.id->empty();
}

void ShowSprite(ObjectHandle button, const std::string& sprite) {
    // The handle is empty when the template has no such button, and the object may lack an image;
    // both cases draw nothing.
    GameObject* o = button.Get();
    if (auto* image = o ? o->GetComponent<UiImage>() : nullptr) image->SetSprite(UISettingPanel::kAtlas, sprite);
}

}  // namespace

void UISettingPanel::ReadFields(const nlohmann::json& fields, const TemplateContext&) {
    ReadString(fields, "voiceOnSprite", voiceOnSprite);
    ReadString(fields, "voiceOffSprite", voiceOffSprite);
    ReadString(fields, "vibrateOnSprite", vibrateOnSprite);
    ReadString(fields, "vibrateOffSprite", vibrateOffSprite);
}

void UISettingPanel::Awake() {
    GameObject& panel = Owner();
    if (GameObject* o = FindInPanel(panel, "btnVoice")) btnVoice = o->Handle();
    if (GameObject* o = FindInPanel(panel, "btnVibrate")) btnVibrate = o->Handle();
    // The two switch handlers go through this reference and look the panel up at each tap, so a
    // tap without a live panel does nothing.
    auto self = ComponentRef<UISettingPanel>::From(this);
    BindButton(panel, "btnClose", [] {
        if (PanelManager* panels = PanelManager::Instance()) panels->Close(UI::UISETTINGPANEL);
    });
    BindButton(panel, "btnInfo", [] { CloseAndShow(UI::UIINFOPANEL); });
    BindButton(panel, "btnFacebook", [] { CloseAndShow(ProfileBound() ? UI::UIACCOUNTPANEL : UI::UIFACEBOOKPANEL); });
    BindButton(panel, "btnVoice", [self] {
        if (UISettingPanel* p = self.Get()) p->OnVoice();
    });
    BindButton(panel, "btnVibrate", [self] {
        if (UISettingPanel* p = self.Get()) p->OnVibrate();
    });
    Refresh();
}

std::string UISettingPanel::VoiceSprite() const {
    const SoundManager* sound = SoundManager::Instance();
    // Without a sound manager the switch shows the "on" sprite. Just an effect volume of exactly 0
    // counts as off; the music volume is not looked at.
    return sound && sound->GetSoundEffectVol() == 0.0f ? voiceOffSprite : voiceOnSprite;
}

std::string UISettingPanel::VibrateSprite() const {
    return UserData::VibrateFlag() == 1 ? vibrateOffSprite : vibrateOnSprite;
}

void UISettingPanel::OnVoice() {
    SoundManager* sound = SoundManager::Instance();
    if (!sound) {
        Log::W(kTag, "no sound manager: the sound switch does nothing");
        return;
    }
    // The old level is not remembered: 0.4 goes to 0, and the next tap gives 1.
    const float v = sound->GetSoundEffectVol() == 0.0f ? 1.0f : 0.0f;
    sound->SetEffectVol(v);
    sound->SetBGMVol(v);
    Refresh();
}

void UISettingPanel::OnVibrate() {
    // The flag is inverted: 1 means vibration is off, and any other value is turned into 1 by a
    // tap.
    UserData::SetVibrateFlag(UserData::VibrateFlag() == 1 ? 0 : 1);
    UserData::SaveData();
    Refresh();
}

void UISettingPanel::Refresh() {
    ShowSprite(btnVoice, VoiceSprite());
    ShowSprite(btnVibrate, VibrateSprite());
}

}  // namespace tumbla
