/*
 * Takes a player from a social login to a bound profile. A finished login either stores the
 * profile and opens the account panel, or opens the cover panel with the profile and the older
 * record, where a yes sends the cover request and its answer stores the profile. The completions
 * hold component handles, so a panel may be destroyed while its request runs, yet the work that
 * does not need the panel still gets done. A flag on each of the two requesting panels keeps a
 * second request from starting before the first is answered.
 */
#include "game/account/UISocialPanels.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/ui/Graphic.h"
#include "game/account/AccountPanelParts.h"
#include "game/account/FBBindHelper.h"
#include "game/core/EventCenter.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/net/CashServerHelper.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "UISocialPanels";
constexpr int32_t kLoginErrorKey = 7671;

// Downloads `url` into the panel's imageHead; T has `picturesShown`.
template <class T>
void LoadHead(T* panel, const std::string& url) {
    // A profile without a picture address arrives here as empty text; no download starts and
    // imageHead keeps its template look.
    if (url.empty()) return;
    auto self = ComponentRef<T>::From(panel);
    FBBindHelper::CurrentServer().getImage(url, [self, url](bool ok, ImagePtr picture) {
        T* p = self.Get();
        if (!p) {
            Log::D(kTag, "picture {0} arrived after its panel closed: dropped", url);
            return;
        }
        if (!ok || !picture) {
            Log::W(kTag, "picture {0} could not be downloaded", url);
            return;
        }
        auto* head = AccountPanels::Find<UiImage>(p->Owner(), "imageHead");
        if (!head) return;
        auto sprite = std::make_shared<Sprite>();
        sprite->name = "head";
        sprite->texture = picture;
        sprite->rect = {0, 0, picture->width, picture->height};
        head->SetSprite(std::move(sprite));
        head->color = {1.0f, 1.0f, 1.0f, 1.0f};
        // Counts only pictures really placed: a late or failed download, or a panel without
        // imageHead, has returned before this point.
        ++p->picturesShown;
    });
}

}  // namespace

// ---- UIFacebookPanel --------------------------------------------------------

void UIFacebookPanel::Awake() {
    auto self = ComponentRef<UIFacebookPanel>::From(this);
    BindButton(Owner(), "btnClose", [self] {
        if (UIFacebookPanel* p = self.Get()) p->OnClickClose();
    });
    BindButton(Owner(), "btnLogin", [self] {
        if (UIFacebookPanel* p = self.Get()) p->OnClickLogin();
    });
}

void UIFacebookPanel::OnClickClose() {
    // A running login cannot be dismissed here, because its completion closes the panel itself.
    if (isBinding) return;
    AccountPanels::Close(UI::UIFACEBOOKPANEL);
}

void UIFacebookPanel::OnClickLogin() {
    if (isBinding) return;
    // Set before the call, so a completion that runs inside FBLogin clears it afterwards; set
    // later, it would stay true and block both buttons.
    isBinding = true;
    auto self = ComponentRef<UIFacebookPanel>::From(this);
    FBBindHelper::FBLogin([self](bool success, const UserInfoRecord& record, const FBUserInfo& profile) {
        // Only the flag needs the live panel. The steps below are static calls and run even when
        // the panel has gone, so a successful login is not lost.
        if (UIFacebookPanel* p = self.Get()) p->isBinding = false;
        AccountPanels::Close(UI::UIFACEBOOKPANEL);
        if (!success) {
            FBBindHelper::Toast(kLoginErrorKey, "Login error");
            return;
        }
        // An empty record means there is nothing to choose between. The profile is stored before
        // the account panel opens, because that panel reads the bound profile once, in its Awake.
        if (record.IsEmpty()) {
            FBBindHelper::StoreProfile(profile);
            AccountPanels::Show(UI::UIACCOUNTPANEL);
        } else {
            UICoverPanel::Show(profile, record);
        }
    });
}

// ---- UIAccountPanel ---------------------------------------------------------

void UIAccountPanel::Awake() {
    BindButton(Owner(), "btnClose", [] { AccountPanels::Close(UI::UIACCOUNTPANEL); });
    const FBUserInfo& fb = UserData::AccountInfo()->fbUserInfo;
    // With no bound profile the template's name and picture stay as they are.
    if (fb.IsDefault()) return;
    SetPanelText(Owner(), "textName", fb.name.value_or(std::string()));
    LoadHead(this, fb.picAddress.value_or(std::string()));
}

// ---- UICoverPanel -----------------------------------------------------------

UICoverPanel* UICoverPanel::Show(const FBUserInfo& info, const UserInfoRecord& record) {
    // The panel has to be shown before it can be looked up and given its data. If the lookup finds
    // none, the profile and record go nowhere and the caller gets nullptr.
    AccountPanels::Show(UI::UICOVERPANEL);
    PanelManager* panels = PanelManager::Instance();
    UICoverPanel* panel = panels ? panels->GetPanel<UICoverPanel>(UI::UICOVERPANEL) : nullptr;
    if (!panel) {
        Log::E(kTag, "UICoverPanel could not be shown");
        return nullptr;
    }
    panel->SetData(info, record);
    return panel;
}

void UICoverPanel::Awake() {
    auto self = ComponentRef<UICoverPanel>::From(this);
    // Both refusing buttons only close the panel: neither the cover request nor StoreProfile is
    // called. Closing while a request is under way does not cancel it, and its answer still stores
    // the profile.
    auto close = [] { AccountPanels::Close(UI::UICOVERPANEL); };
    BindButton(Owner(), "btnClose", close);
    BindButton(Owner(), "btnNo", close);
    BindButton(Owner(), "btnYes", [self] {
        if (UICoverPanel* p = self.Get()) p->OnClickYes();
    });
}

void UICoverPanel::SetData(const FBUserInfo& newInfo, const UserInfoRecord& newRecord) {
    info = newInfo;
    record = newRecord;
    SetPanelText(Owner(), "textName", info.name.value_or(std::string()));
    LoadHead(this, info.picAddress.value_or(std::string()));
}

void UICoverPanel::OnClickYes() {
    if (covering) return;
    covering = true;
    // Copied out of the panel so that the completion can use them after the panel is destroyed,
    // and so that a later SetData cannot change what this request was about.
    const FBUserInfo profile = info;
    const UserInfoRecord handed = record;
    auto self = ComponentRef<UICoverPanel>::From(this);
    CashServerHelper::CoverAccount(
        profile.id.value_or(std::string()), std::to_string(handed.user_id),
        [self, profile, handed](const ResponseData<OldRecord>& answer) {
            if (UICoverPanel* p = self.Get()) p->covering = false;
            // The takeover runs before StoreProfile, which writes the player file at once, so that
            // write already follows the takeover. A refusal is only logged; the panel still closes
            // and the profile is still stored.
            if (answer.code == 0) {
                // Data is tested before its record is read through it. An answer of code 0 with no
                // data, or with an empty record, falls back to the record handed over at login.
                const bool answered = answer.data && !answer.data->old.IsEmpty();
                FBBindHelper::TakeOverRecord(answered ? answer.data->old : handed);
            } else {
                Log::W(kTag, "account cover refused: code {0} {1}", answer.code, answer.message.value_or(""));
            }
            AccountPanels::Close(UI::UICOVERPANEL);
            // StoreProfile drops the token and writes the player file at once.
            FBBindHelper::StoreProfile(profile);
        });
}

// ---- Registration and dump ----------------------------------------------------

namespace UISocialPanels {

void Register() {
    ComponentRegistry::Register<UIFacebookPanel>("UIFacebookPanel");
    ComponentRegistry::Register<UIAccountPanel>("UIAccountPanel");
    ComponentRegistry::Register<UICoverPanel>("UICoverPanel");
}

nlohmann::json DumpOpen() {
    // Starts as an object, so with no manager or no open panel the result is {} and not null. A
    // panel that is not open has no key at all, which tells it apart from one with an empty name.
    nlohmann::json out = nlohmann::json::object();
    PanelManager* panels = PanelManager::Instance();
    if (!panels) return out;
    auto nameText = [](GameObject& panel) {
        UiText* t = AccountPanels::Find<UiText>(panel, "textName");
        return t ? t->text : std::string();
    };
    if (auto* p = panels->GetPanel<UIFacebookPanel>(UI::UIFACEBOOKPANEL)) out["facebook"] = {{"isBinding", p->isBinding}};
    if (auto* p = panels->GetPanel<UIAccountPanel>(UI::UIACCOUNTPANEL))
        out["account"] = {{"name", nameText(p->Owner())}, {"picturesShown", p->picturesShown}};
    if (auto* p = panels->GetPanel<UICoverPanel>(UI::UICOVERPANEL))
        out["cover"] = {{"name", nameText(p->Owner())},
                        {"picturesShown", p->picturesShown},
                        {"recordUserId", p->record.user_id},
                        {"covering", p->covering}};
    return out;
}

}  // namespace UISocialPanels
}  // namespace tumbla
