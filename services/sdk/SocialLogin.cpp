/*
 * Simulates a social login with a profile taken from the settings. A login request gets its answer
 * from the consent prompt or a setting, and both ways end in Finish, which makes or clears the
 * access token, logs the event and calls the caller back. A non-empty token is the whole login
 * state: GraphGet checks it and then answers from the profile copied at login. Callbacks from the
 * queue and the prompt hold a pointer to this object, so it must outlive them.
 */
#include "services/sdk/SocialLogin.h"

#include <algorithm>
#include <sstream>
#include <string_view>

#include "engine/base/EngineLog.h"
#include "engine/crypto/Crypto.h"
#include "engine/settings/Settings.h"
#include "services/sdk/SdkFiles.h"

namespace tumbla {
namespace {

// The avatar page serves ids of these characters only.
bool NamesAPicture(const std::string& id) {
    // "p-1" passes; "" and "a/b" do not, so an id cannot add a path step to the picture address.
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

void Record(const nlohmann::json& line) {
    // The time goes into a copy. A failed append is ignored, so a missing log entry does not stop
    // a login.
    nlohmann::json entry = line;
    entry["time"] = sdkfiles::UnixMillis();
    (void)sdkfiles::AppendJsonLine(sdkfiles::DataFile(SocialStandIn::kEventsFile), entry);
}

// The comma-separated names after "fields=" in a graph query.
std::vector<std::string> FieldsOf(const std::string& query) {
    std::vector<std::string> fields;
    const auto at = query.find("fields=");
    if (at == std::string::npos) return fields;
    // Skips the 7 characters of "fields=". From "/me?fields=id,name&x=1" this leaves
    // "id,name&x=1", and the next step cuts at "&" to "id,name". Without an "&" the whole rest is
    // kept.
    std::string list = query.substr(at + 7);
    list = list.substr(0, list.find('&'));
    std::stringstream in(list);
    std::string field;
    while (std::getline(in, field, ',')) {
        if (!field.empty()) fields.push_back(field);
    }
    return fields;
}

}  // namespace

SocialProfileDef SocialProfileDef::FromSettings(const Settings& settings) {
    SocialProfileDef p;
    p.id = settings.GetString("social.profile.id");
    p.name = settings.GetString("social.profile.name");
    p.email = settings.GetString("social.profile.email");
    p.picture = settings.GetBool("social.profile.picture", true);
    p.avatarBaseUrl = settings.GetString("backend.avatarBaseUrl");
    return p;
}

std::string SocialProfileDef::PictureUrl() const {
    if (!picture || avatarBaseUrl.empty() || !NamesAPicture(id)) return {};
    return avatarBaseUrl + id + ".png";
}

// Keeps only the file name and puts the current base before it: a stored loopback address with
// port 4001 ending in "/avatar/p1.png" becomes the current base plus "p1.png".
std::string SocialStandIn::CurrentPictureUrl(const std::string& url) {
    static constexpr std::string_view kLoopback = "http://127.0.0.1:";
    static constexpr std::string_view kAvatar = "/avatar/";
    const std::string base = Settings::Global().GetString("backend.avatarBaseUrl");
    const auto at = url.rfind(kAvatar);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (base.empty() || url.rfind(kLoopback, 0) != 0 || at == std::string::npos) return url;
    const std::string file = url.substr(at + kAvatar.size());
    // More than 4 characters means at least one stands before ".png". A name with a query behind
    // it, such as "p1.png?x", does not end in ".png" and is left alone.
    if (file.size() <= 4 || file.substr(file.size() - 4) != ".png" || !NamesAPicture(file.substr(0, file.size() - 4)))
        return url;
    return base + file;
}

SocialStandIn::SocialStandIn(MainThreadPost post) : post(std::move(post)) {}

void SocialStandIn::Init(std::function<void()> onInitComplete) {
    if (!initialized) {
        initialized = true;
        Record({{"event", "init"}});
    }
    // Runs on every call, although the event is recorded only for the first.
    if (onInitComplete) onInitComplete();
}

void SocialStandIn::ActivateApp() {
    ++activations;
    Record({{"event", "activate_app"}});
}

void SocialStandIn::Deliver(std::function<void()> fn) {
    if (post) {
        post(std::move(fn));
    } else {
        fn();
    }
}

void SocialStandIn::LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCompletion done) {
    const SocialProfileDef profile = SocialProfileDef::FromSettings(Settings::Global());
    if (profile.id.empty()) {
        EngineLog::Write(LogSeverity::Warning, "[SocialLogin] no profile configured (social.profile.id): login refused");
        // Finish gets no error text here, so the caller sees a cancelled login; the reason is only
        // in the logs.
        Deliver([this, permissions, done = std::move(done)] { Finish(false, permissions, "no profile", done); });
        return;
    }
    if (consentPrompt) {
        // The prompt decides when to answer, and Finish then runs directly inside that answer, not
        // through Deliver.
        consentPrompt(profile.name, [this, permissions, done = std::move(done)](bool allowed) {
            Finish(allowed, permissions, "player", done);
        });
        return;
    }
    const std::string answer = Settings::Global().GetString("social.autoAnswer", "allow");
    // Only the exact text "allow" logs in. "deny" refuses quietly, and any other value refuses
    // with a warning.
    const bool allowed = answer == "allow";
    if (!allowed && answer != "deny") {
        EngineLog::Write(LogSeverity::Warning,
                         "[SocialLogin] social.autoAnswer must be \"allow\" or \"deny\", not \"" + answer + "\": refused");
    }
    Deliver([this, allowed, permissions, done = std::move(done)] {
        Finish(allowed, permissions, "social.autoAnswer", done);
    });
}

// Ends in one of three ways: logged in, cancelled, or failed with an error text. `why` goes only
// to the event log, as "by".
void SocialStandIn::Finish(bool allowed, const std::vector<std::string>& permissions, const std::string& why,
                           LoginCompletion done) {
    SocialLoginResult result;
    if (allowed) {
        const auto token = Crypto::RandomHex(24);
        if (!token) {
            result.error = "random source failed";
            allowed = false;
        } else {
            accessToken = *token;
            // Read again now, so a setting changed while the question was open counts.
            loggedIn = SocialProfileDef::FromSettings(Settings::Global());
            result.grantedPermissions = permissions;
        }
    }
    // A failed random source is an error and not a cancel, so the two are never reported together.
    result.cancelled = !allowed && result.error.empty();
    // A refused login also ends an earlier one, since the token alone decides IsLoggedIn.
    if (!allowed) accessToken.clear();
    nlohmann::json raw = {{"cancelled", result.cancelled}, {"granted_permissions", result.grantedPermissions}};
    if (!result.error.empty()) raw["error"] = result.error;
    if (allowed) raw["user_id"] = loggedIn.id;
    result.rawResult = raw.dump();
    Record({{"event", "login"}, {"allowed", allowed}, {"by", why}});
    if (done) done(result);
}

// A missing e-mail or picture is left out, not set to null: "/me?fields=id,email" for a profile
// without e-mail gives only "id". Unknown fields are skipped, and a query without "fields=" gives
// an empty object.
nlohmann::json SocialStandIn::GraphAnswer(const std::string& query, const SocialProfileDef& profile) {
    nlohmann::json answer = nlohmann::json::object();
    for (const std::string& field : FieldsOf(query)) {
        if (field == "id") answer["id"] = profile.id;
        if (field == "name") answer["name"] = profile.name;
        if (field == "email" && !profile.email.empty()) answer["email"] = profile.email;
        if (field == "picture") {
            const std::string url = profile.PictureUrl();
            if (!url.empty()) {
                answer["picture"] = {{"data", {{"height", 50}, {"width", 50}, {"is_silhouette", false}, {"url", url}}}};
            }
        }
    }
    return answer;
}

void SocialStandIn::GraphGet(const std::string& query, GraphCompletion done) {
    // The answer is worked out now and only its delivery waits, so a logout in between does not
    // change it.
    SocialGraphResult result;
    if (!IsLoggedIn()) {
        result.error = "not logged in";
    } else if (query.rfind("/me", 0) != 0) {
        result.error = "unknown graph path";
    } else {
        result.resultDictionary = GraphAnswer(query, loggedIn);
        result.rawResult = result.resultDictionary.dump();
    }
    Deliver([result = std::move(result), done = std::move(done)] {
        if (done) done(result);
    });
}

void SocialStandIn::LogOut() {
    accessToken.clear();
    loggedIn = {};
    Record({{"event", "logout"}});
}

}  // namespace tumbla
