/*
 * Paints a rewarded-video button from two pieces of state: the free flag and the readiness last
 * shown. CheckAD compares ADManager's answer with _hasAd and repaints only when they differ. It
 * runs from Awake, from the readiness event and when free mode ends. While the button is free,
 * CheckAD returns at once, so SetIsFree alone decides its look.
 */
#include "game/ads/UIVideoADButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/ads/ADManager.h"
#include "game/net/AnalyticsUtil.h"
#include "game/ui/UiTextFor.h"

namespace tumbla {
namespace {

// The order must follow the values of AdPosition, because ReadFields casts the index found here
// straight to the enum.
constexpr const char* kPositionNames[] = {"None", "WALL", "CLEAR", "SHAKE", "SLOTSAGAIN", "ROULETTEAGAIN"};

void SetActive(GameObject& owner, ObjectHandle handle, bool active) {
    // A handle that was never found, or whose object is gone, is skipped, so a button may lack any
    // of these children.
    if (GameObject* o = owner.GetWorld().Resolve(handle)) o->SetActive(active);
}

}  // namespace

const char* UIVideoADButton::EventName(AdPosition position) {
    switch (position) {
        case AdPosition::WALL: return "wall_ads";
        case AdPosition::CLEAR: return "clear_ads";
        case AdPosition::SHAKE: return "shake_ads";
        case AdPosition::SLOTSAGAIN: return "slotsx2_ads";
        case AdPosition::ROULETTEAGAIN: return "roulettex2_ads";
        case AdPosition::None: break;
    }
    return "";
}

void UIVideoADButton::ReadFields(const nlohmann::json& fields, const TemplateContext&) {
    if (auto it = fields.find("adPosition"); it != fields.end()) {
        // A number outside 0 to 5, or a name not in the table, leaves adPosition as it was; 4 and
        // "SLOTSAGAIN" both select the same position.
        if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() <= 5) {
            adPosition = static_cast<AdPosition>(it->get<int>());
        } else if (it->is_string()) {
            for (int i = 0; i <= 5; ++i)
                if (it->get<std::string>() == kPositionNames[i]) adPosition = static_cast<AdPosition>(i);
        }
    }
    if (auto it = fields.find("btnEnableSprite"); it != fields.end() && it->is_string()) btnEnableSprite = *it;
    if (auto it = fields.find("btnDisableSprite"); it != fields.end() && it->is_string()) btnDisableSprite = *it;
}

// The panel holding the button may ask it before the button itself wakes
// (a panel's Awake runs first): the parts are found on first use.
void UIVideoADButton::FindParts() {
    GameObject& self = Owner();
    // Only parts still missing are searched for, so repeated calls are cheap and a part assigned
    // earlier is kept.
    if (!button) button = ComponentRef<Button>::From(self.GetComponent<Button>());
    if (!iconVideoGo)
        if (Transform* t = self.transform.FindChild("iconVideo")) iconVideoGo = t->Owner().Handle();
    if (!loadingGo)
        if (Transform* t = self.transform.FindChild("loading")) loadingGo = t->Owner().Handle();
    if (!btnText)
        if (Transform* t = self.transform.FindChild("Text"))
            btnText = ComponentRef<UiText>::From(t->Owner().GetComponent<UiText>());
}

void UIVideoADButton::Awake() {
    FindParts();
    CheckAD();
    ComponentRef<UIVideoADButton> me = ComponentRef<UIVideoADButton>::From(this);
    // The listener captures a component reference rather than this, so an event that arrives after
    // the button's end finds null and does nothing.
    changeListener = ADManager::onRewardADChange.AddListener([me] {
        if (UIVideoADButton* b = me.Get()) b->CheckAD();
    });
    // Checked once, on waking: a video that becomes unavailable later changes the look but logs
    // nothing.
    if (!ADManager::IsCanShowAD(AdType::Reward) && adPosition != AdPosition::None)
        AnalyticsUtil::Log(EventName(adPosition), "gray", std::string("-1"));
}

void UIVideoADButton::OnDestroy() {
    // Zero means not subscribed, which covers a button destroyed before its Awake.
    if (changeListener) ADManager::onRewardADChange.RemoveListener(changeListener);
    changeListener = 0;
}

UIVideoADButton& UIVideoADButton::SetIsFree(bool isFree) {
    FindParts();
    // The flag must change before CheckAD below, which returns early while it is set.
    _isFree = isFree;
    if (isFree) {
        SetSprite(btnEnableSprite);
        SetActive(Owner(), iconVideoGo, false);
        SetActive(Owner(), loadingGo, false);
        SetText(1027, "Free");
    } else {
        // Without the reset, a button that had shown ready and still is ready would see no change
        // in CheckAD and keep the text "Free".
        _hasAd.reset();  // leaving free mode shows the readiness afresh
        CheckAD();
    }
    return *this;
}

void UIVideoADButton::CheckAD() {
    if (_isFree) return;
    FindParts();
    const bool ready = ADManager::IsCanShowAD(AdType::Reward);
    // An empty _hasAd differs from both true and false, so the first call paints one of the two
    // looks whatever the answer is.
    if (ready && _hasAd != true) {
        _hasAd = true;
        SetSprite(btnEnableSprite);
        SetActive(Owner(), iconVideoGo, true);
        SetActive(Owner(), loadingGo, false);
        if (adPosition == AdPosition::SLOTSAGAIN || adPosition == AdPosition::ROULETTEAGAIN) {
            SetText(4014, "Spin Again");
        } else {
            SetText(4009, "Watch");
        }
    } else if (!ready && _hasAd != false) {
        _hasAd = false;
        SetSprite(btnDisableSprite);
        SetActive(Owner(), iconVideoGo, false);
        SetActive(Owner(), loadingGo, true);
        SetText(4010, "Loading");
    }
}

void UIVideoADButton::SetSprite(const std::string& name) {
    // An empty name keeps the current sprite. Otherwise only the sprite name changes and the
    // image's own atlas stays.
    if (name.empty()) return;
    if (UiImage* image = Owner().GetComponent<UiImage>()) image->SetSprite(image->atlas, name);
}

void UIVideoADButton::SetText(int32_t key, const std::string& english) {
    if (UiText* text = btnText.Get()) text->text = UiTextFor(key, english);
}

}  // namespace tumbla
