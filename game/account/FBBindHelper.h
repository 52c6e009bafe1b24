#pragma once
// Binding the game to a social profile, and the account entry of the
// settings panel.
//
// FBLogin: FBUtil's login, then the server facade's check whether the
// profile owns an older game record. A check answer with a non-zero code
// shows the toast "Net error" and ends as failed. No older record: the
// profile is bound (BindFB2Server, up to kBindTries sends); once the facade
// accepts, the profile is stored in the account and saved at once,
// FACEBOOKLOGIN is posted and the binding ends with (true, empty record,
// profile). An older record is handed back as (true, record, profile) for
// the cover panel. Failures end with (false, empty, empty).
//
// OpenAccountEntry is what the settings panel's account button calls:
// "UIAccountPanel" when a profile is bound, else "UIFacebookPanel".
//
// The server side (check, bind, picture download) goes through a seam whose
// default is CashServerHelper and VeskWebRequestUtil; tests and the
// automation step "social fail check|bind" replace parts of it. The cover
// request itself is CashServerHelper::CoverAccount (the remote backend).
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/net/ResponseData.h"
#include "game/net/ServerRecords.h"
#include "game/net/VeskWebRequestUtil.h"
#include "game/state/Account.h"

namespace tumbla {

class FBBindHelper {
public:
    using BindCall = std::function<void(bool success, const UserInfoRecord& record, const FBUserInfo& fbUserInfo)>;
    static constexpr int32_t kBindTries = 3;

    struct Server {
        std::function<void(const FBUserInfo&, ServerAction<OldRecord>)> check;
        std::function<void(const FBUserInfo&, ServerAction<std::string>)> bind;
        std::function<void(const std::string& url, VeskWebRequestUtil::ImageCompletion)> getImage;
    };
    // The default server: the facade's CheckFacebook and BindFacebook, and
    // VeskWebRequestUtil::GetImage.
    static Server DefaultServer();
    // Replaces the server (empty members keep the defaults).
    static void SetServer(Server server);
    static const Server& CurrentServer();

    static void FBLogin(BindCall call);
    static void CheckBindStatus(const FBUserInfo& userInfo, ServerAction<OldRecord> action);
    // `retry` = sends left, this one included.
    static void BindFB2Server(const FBUserInfo& userInfo, const UserInfoRecord& userInfoRecord, BindCall call,
                              int32_t retry = kBindTries);

    // Shows the account entry; returns the panel name shown.
    static std::string OpenAccountEntry();
    static bool IsBound();

    // Stores `info` as the account's profile, without its access token (the
    // game never reads it again, and the save is no place for a secret), and
    // writes the player file at once.
    static void StoreProfile(const FBUserInfo& info);
    // The cover's take-over of `record`: tokens = coins, dollars = chips x
    // 0.01, cards (each only when the record has a balance; the three balance
    // events posted), user id and authorization, and the energy slots when the
    // record has them. Does not save.
    static void TakeOverRecord(const UserInfoRecord& record);

    // Shows the toast of `key` and notes it for the dump.
    static void Toast(int32_t key, const std::string& fallback);

    // One scripted failure for the next check or bind ("check" / "bind").
    static bool FailNext(const std::string& what);

    // The `social` dump section.
    static nlohmann::json Dump();
    static void ResetForTests();
};

}  // namespace tumbla
