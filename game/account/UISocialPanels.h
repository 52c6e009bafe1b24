#pragma once
// The social account panels.
//
// "UIFacebookPanel": btnClose, btnLogin. The login button starts
// FBBindHelper::FBLogin; while it runs (isBinding) both buttons do nothing.
// Failure: the panel closes and the toast "Login error" shows. Success
// without an older record: the profile is stored and saved, the panel
// closes and "UIAccountPanel" opens. With an older record: the panel closes
// and "UICoverPanel" opens with the profile and the record.
//
// "UIAccountPanel": btnClose; textName = the bound profile's name and the
// picture downloaded into imageHead.
//
// "UICoverPanel": btnClose, btnNo close; textName and imageHead show the
// handed-over profile; btnYes asks CashServerHelper::CoverAccount
// (business_id = the profile's id, user_id = the record's, as text). Its
// answer stores the profile; with code 0 the record is taken over
// (FBBindHelper::TakeOverRecord, the answer's record, else the handed-over
// one); then the panel closes and the player file is written at once.
//
// A picture that arrives after its panel has gone, or that failed, is
// dropped: the download's completion holds a handle that resolves to nothing
// once the panel is destroyed.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "game/net/ServerRecords.h"
#include "game/state/Account.h"

namespace tumbla {

class UIFacebookPanel : public Component {
public:
    void Awake() override;
    void OnClickLogin();
    void OnClickClose();

    bool isBinding = false;
};

class UIAccountPanel : public Component {
public:
    void Awake() override;
    // Pictures that reached this panel (tests and the dump).
    int32_t picturesShown = 0;
};

class UICoverPanel : public Component {
public:
    // Shows the panel and hands it `info` and `record`; the panel, or nullptr.
    static UICoverPanel* Show(const FBUserInfo& info, const UserInfoRecord& record);

    void Awake() override;
    void SetData(const FBUserInfo& info, const UserInfoRecord& record);
    void OnClickYes();

    FBUserInfo info;
    UserInfoRecord record;
    bool covering = false;  // a cover request is on its way
    int32_t picturesShown = 0;
};

namespace UISocialPanels {
// Registers the three behaviours.
void Register();
// The name text, the picture state and the binding flag of the open panels.
nlohmann::json DumpOpen();
}  // namespace UISocialPanels

}  // namespace tumbla
