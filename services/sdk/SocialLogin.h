#pragma once
// Social login: app activation for the start-up, and the profile login the
// account panels use (log in with read permissions, then one graph GET of
// the profile).
//
// The stand-in logs in a profile configured in the settings ("social.*"):
//   social.profile.id, .name       the profile (the id must be letters,
//                                  digits, "_" or "-": it names the picture)
//   social.profile.email           optional ("" = the profile has none)
//   social.profile.picture         true: the picture is the stand-in
//                                  backends' avatar page, backend.avatarBaseUrl
//                                  + id + ".png"; false: no picture
//   social.autoAnswer              "allow" or "deny": the player's answer
//                                  when no consent prompt is installed (a
//                                  headless run); anything else is refused
// With a consent prompt (the game installs one when it has a window) the
// player answers in a small overlay instead. Answers and graph results reach
// the caller through the main-thread queue, never inside the call. The
// access token is a fresh random text per login; it is never logged or
// written. Each activation, login and logout is recorded as a JSON line in
// <data>/social.jsonl.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/sdk/MainThreadPost.h"

namespace tumbla {

class Settings;

struct SocialLoginResult {
    bool cancelled = false;
    std::string error;  // "" when the SDK itself did not fail
    std::vector<std::string> grantedPermissions;
    // What the SDK answered, as text, without the access token.
    std::string rawResult;
};

struct SocialGraphResult {
    std::string error;  // "" on success
    nlohmann::json resultDictionary = nlohmann::json::object();
    std::string rawResult;
};

class ISocialSdk {
public:
    using LoginCompletion = std::function<void(const SocialLoginResult&)>;
    using GraphCompletion = std::function<void(const SocialGraphResult&)>;

    virtual ~ISocialSdk() = default;
    virtual bool IsInitialized() const = 0;
    // `onInitComplete` runs once the SDK is ready (at once for the stand-in).
    virtual void Init(std::function<void()> onInitComplete) = 0;
    virtual void ActivateApp() = 0;

    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCompletion done) = 0;
    virtual bool IsLoggedIn() const = 0;
    // The access token of the current login; "" when logged out.
    virtual std::string CurrentAccessToken() const = 0;
    // A GET of a graph path such as "/me?fields=id,name,email,picture".
    virtual void GraphGet(const std::string& query, GraphCompletion done) = 0;
    virtual void LogOut() = 0;
};

// The stand-in's profile, as the settings give it.
struct SocialProfileDef {
    std::string id;
    std::string name;
    std::string email;
    bool picture = true;
    std::string avatarBaseUrl;

    static SocialProfileDef FromSettings(const Settings& settings);
    // The picture's address; "" without a picture or with an id that
    // cannot name one.
    std::string PictureUrl() const;
};

class SocialStandIn final : public ISocialSdk {
public:
    static constexpr const char* kEventsFile = "social.jsonl";

    // (profile name, answer): shows the consent question; `answer(true)`
    // logs in, `answer(false)` cancels. Runs on the main thread.
    using ConsentPrompt = std::function<void(const std::string& profileName, std::function<void(bool allowed)> answer)>;

    // Without `post` the answers run inside the call (tests).
    explicit SocialStandIn(MainThreadPost post = {});

    bool IsInitialized() const override { return initialized; }
    void Init(std::function<void()> onInitComplete) override;
    void ActivateApp() override;
    int Activations() const { return activations; }

    void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCompletion done) override;
    bool IsLoggedIn() const override { return !accessToken.empty(); }
    std::string CurrentAccessToken() const override { return accessToken; }
    void GraphGet(const std::string& query, GraphCompletion done) override;
    void LogOut() override;

    // Empty: the setting "social.autoAnswer" answers.
    void SetConsentPrompt(ConsentPrompt prompt) { consentPrompt = std::move(prompt); }
    bool HasConsentPrompt() const { return static_cast<bool>(consentPrompt); }

    // A picture address this stand-in gave out in an earlier run, pointed at
    // the avatar page of this run (the embedded backends take a new port at
    // every start): a loopback ".../avatar/<id>.png" gets the current
    // backend.avatarBaseUrl; any other address comes back unchanged.
    static std::string CurrentPictureUrl(const std::string& url);

    // The graph answer for `query` and `profile` (the fields asked for that
    // the profile has).
    static nlohmann::json GraphAnswer(const std::string& query, const SocialProfileDef& profile);

private:
    void Deliver(std::function<void()> fn);
    void Finish(bool allowed, const std::vector<std::string>& permissions, const std::string& why, LoginCompletion done);

    MainThreadPost post;
    ConsentPrompt consentPrompt;
    bool initialized = false;
    int activations = 0;
    std::string accessToken;
    SocialProfileDef loggedIn;
};

}  // namespace tumbla
