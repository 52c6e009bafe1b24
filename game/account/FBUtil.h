#pragma once
// One social login attempt: log in with the read permissions "public_profile"
// and "email", then read the profile ("/me?fields=id,name,email,picture").
//
//   FBUtil::Login([](bool ok, const FBUserInfo& profile) { ... });
//
// The completion runs once, on the main thread, in a later frame (the SDK
// answers through the main-thread queue): (false, empty) when the login was
// cancelled or refused, the SDK is missing or the profile read failed;
// otherwise (true, profile) with id and name, the e-mail and picture address
// when the profile has them (absent otherwise) and the login's access token.
// The token stays in memory: it is not written to the save (see
// FBBindHelper::StoreProfile) and never logged.
//
// The SDK is installed by the game's start-up (UseSdk) and outlives every
// attempt; without one every login fails with a log line.

#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "game/state/Account.h"

namespace tumbla {

class ISocialSdk;

class FBUtil : public std::enable_shared_from_this<FBUtil> {
public:
    using Completion = std::function<void(bool success, const FBUserInfo& userInfo)>;
    static constexpr const char* kProfileQuery = "/me?fields=id,name,email,picture";

    // The social SDK every login uses; nullptr uninstalls. The caller keeps
    // it alive while installed.
    static void UseSdk(ISocialSdk* sdk);
    static ISocialSdk* Sdk();

    // Starts one attempt (kept alive by its own callbacks).
    static void Login(Completion call);

    // The profile in a graph answer: "id" and "name" as text, "email" when
    // present, "picture"/"data"/"url" when all present; nothing when the
    // answer is no object.
    static std::optional<FBUserInfo> ReadProfile(const nlohmann::json& result);

    Completion mCall;
    FBUserInfo userInfo;

private:
    void Start();
    void Done(bool success);
};

}  // namespace tumbla
