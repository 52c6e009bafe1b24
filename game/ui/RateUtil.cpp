/*
 * Both actions read their settings anew on each call. Opening the store page reports its outcome
 * through the return value, while feedback reports problems only in the log.
 */
#include "game/ui/RateUtil.h"

#include <nlohmann/json.hpp>

#include "engine/http/HttpClient.h"
#include "engine/platform/UrlOpener.h"
#include "engine/settings/Settings.h"
#include "game/foundation/Log.h"
#include "game/net/WebRequestHost.h"
#include "game/state/UserData.h"
#include "game/state/VersionInfo.h"

namespace tumbla {
namespace {
constexpr const char* kTag = "RateUtil";
}  // namespace

std::string RateUtil::StoreUrl() {
    const Settings& settings = Settings::Global();
    // The two settings are joined with no separator, so "app.storeUrl" must already end with
    // whatever precedes the identifier.
    return settings.GetString("app.storeUrl") + settings.GetString("app.bundleId");
}

bool RateUtil::RateGame() {
    const std::string url = StoreUrl();
    if (UrlOpener::OpenUrl(url) == OpenResult::Started) return true;
    Log::W(kTag, "the store page {0} could not be opened", url);
    return false;
}

void RateUtil::Feedback(int32_t star, const std::string& content) {
    const std::string url = Settings::Global().GetString("backend.ratingUrl");
    if (url.empty()) {
        Log::W(kTag, "no rating endpoint: the feedback is not sent");
        return;
    }
    const auto version = UserData::VersionInfo();
    // Without version info "version" is an empty string, so the key is present either way. The
    // object is sent as JSON text inside a single form field.
    const nlohmann::json clientInfo = {{"packageName", Settings::Global().GetString("app.bundleId")},
                                       {"version", version ? version->versionName : std::string()}};
    const HttpFields form = {{"rate", std::to_string(star)}, {"content", content}, {"clientInfo", clientInfo.dump()}};
    RequestOptions options;
    options.timeoutSeconds = WebRequestHost::RequestTimeoutSeconds();
    // The callback keeps its own copy of `url`, because the answer may arrive after Feedback has
    // returned and its locals are gone.
    WebRequestHost::Client().PostForm(
        url, form,
        [url](const HttpResponse& response) {
            if (!response.Succeeded()) Log::W(kTag, "the feedback to {0} failed: {1}", url, response.status);
        },
        options);
}

}  // namespace tumbla
