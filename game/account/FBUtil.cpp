/*
 * Carries one login attempt from the SDK's login through the profile query to a single completion
 * call. Login creates the attempt, Start chains the two SDK requests, and their callbacks share
 * ownership of it. userInfo takes the access token first and the profile after it. Success and
 * failure both leave through Done.
 */
#include "game/account/FBUtil.h"

#include "game/foundation/Log.h"
#include "services/sdk/SocialLogin.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "FBUtil";

ISocialSdk*& InstalledSdk() {
    static ISocialSdk* sdk = nullptr;
    return sdk;
}

// A graph value as text: strings as they are, numbers in decimal.
std::string TextOf(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    // dump would turn null into the text "null"; a missing or null field has to read as empty.
    if (value.is_null()) return {};
    return value.dump();
}

}  // namespace

void FBUtil::UseSdk(ISocialSdk* sdk) { InstalledSdk() = sdk; }
ISocialSdk* FBUtil::Sdk() { return InstalledSdk(); }

void FBUtil::Login(Completion call) {
    // Has to be owned by a shared_ptr, because Start calls shared_from_this.
    auto attempt = std::make_shared<FBUtil>();
    attempt->mCall = std::move(call);
    attempt->Start();
}

// A missing id or name ends as empty text, a missing e-mail as no value. Each picture level is
// tested before it is indexed, since reading a missing key of a const JSON object is undefined.
std::optional<FBUserInfo> FBUtil::ReadProfile(const nlohmann::json& result) {
    if (!result.is_object()) return std::nullopt;
    FBUserInfo info;
    info.id = TextOf(result.value("id", nlohmann::json()));
    info.name = TextOf(result.value("name", nlohmann::json()));
    if (result.contains("email")) info.email = TextOf(result["email"]);
    const nlohmann::json* picture = result.contains("picture") ? &result["picture"] : nullptr;
    if (picture && picture->is_object() && picture->contains("data") && (*picture)["data"].is_object() &&
        (*picture)["data"].contains("url")) {
        info.picAddress = TextOf((*picture)["data"]["url"]);
    }
    return info;
}

void FBUtil::Start() {
    userInfo = {};
    ISocialSdk* sdk = Sdk();
    if (!sdk) {
        Log::E(kTag, "no social login SDK installed");
        Done(false);
        return;
    }
    auto self = shared_from_this();
    sdk->LogInWithReadPermissions({"public_profile", "email"}, [self](const SocialLoginResult& result) {
        ISocialSdk* sdk = Sdk();
        // Looked up again, as the SDK may have been uninstalled while the login was open.
        if (!sdk || !sdk->IsLoggedIn()) {
            Log::W(kTag, "facebook login not completed: {0}", result.rawResult);
            self->Done(false);
            return;
        }
        self->userInfo.token = sdk->CurrentAccessToken();
        Log::I(kTag, "facebook{0}", result.rawResult);
        sdk->GraphGet(kProfileQuery, [self](const SocialGraphResult& answer) {
            if (!answer.error.empty()) {
                Log::W(kTag, "facebook profile read failed: {0}", answer.error);
                self->Done(false);
                return;
            }
            std::optional<FBUserInfo> profile = ReadProfile(answer.resultDictionary);
            if (!profile) {
                Log::W(kTag, "facebook profile answer is no object: {0}", answer.rawResult);
                self->Done(false);
                return;
            }
            // ReadProfile returns a record without a token, so the token is copied over before the
            // move replaces userInfo.
            profile->token = self->userInfo.token;
            self->userInfo = std::move(*profile);
            self->Done(true);
        });
    });
}

void FBUtil::Done(bool success) {
    // Drops a token already taken, so a failure hands over an empty profile.
    if (!success) userInfo = {};
    // The callback is moved out and mCall cleared before it runs, so a second Done calls nothing.
    Completion call = std::move(mCall);
    mCall = nullptr;
    if (call) call(success, userInfo);
}

}  // namespace tumbla
