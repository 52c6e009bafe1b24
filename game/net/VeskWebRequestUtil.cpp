/*
 * Sends GET requests for text and pictures through the shared HTTP client and answers through
 * completions. The transfer callback judges and logs the response, then queues the caller's
 * completion with WebRequestHost::AfterNextPoll, so the caller hears of it on a later Poll.
 * Pictures share one process-wide map keyed by URL, which GetImage consults before it starts a
 * transfer and fills when one ends.
 */
#include "game/net/VeskWebRequestUtil.h"

#include "engine/http/HttpClient.h"
#include "game/net/WebRequestHost.h"
#include "game/foundation/Log.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "VeskWebRequestUtil";

std::map<std::string, ImagePtr>& Cache() {
    static std::map<std::string, ImagePtr> cache;
    return cache;
}

}  // namespace

void VeskWebRequestUtil::Get(const std::string& url, TextCompletion onCompletion, int timeout) {
    RequestOptions options;
    // Zero and negative values mean the default: -1 becomes RequestTimeoutSeconds(), while 5 stays
    // 5 seconds.
    options.timeoutSeconds = timeout > 0 ? timeout : WebRequestHost::RequestTimeoutSeconds();
    WebRequestHost::Client().Get(
        url,
        [onCompletion = std::move(onCompletion)](const HttpResponse& response) {
            const bool ok = response.Succeeded();
            std::string text = ok ? response.body : std::string();
            if (ok) {
                Log::D(kTag, "Response: {0}, {1}", response.url, text);
            } else {
                const std::string error =
                    response.TransportOk() ? "HTTP " + std::to_string(response.status) : response.errorText;
                Log::E(kTag, "Response Error: {0}, {1}", response.url, error);
            }
            // The queued action owns its copy of the text, because `response` is a reference and
            // need not outlive this callback.
            WebRequestHost::AfterNextPoll([onCompletion, ok, text = std::move(text)] {
                if (onCompletion) onCompletion(ok, text);
            });
        },
        options);
}

bool VeskWebRequestUtil::ParseRecord(const std::string& url, const std::string& text, const RecordReader& read) {
    std::string error;
    const auto tree = ParseJsonLimited(text, &error);
    // A failed parse skips `read`, and both steps write to the same `error`, so the log carries
    // the reason of the step that failed.
    if (tree && read(*tree, &error)) return true;
    Log::E(kTag, "Get {0}: the answer is not the expected record: {1}", url, error);
    return false;
}

void VeskWebRequestUtil::GetImage(const std::string& url, ImageCompletion onCompletion) {
    if (url.empty()) {
        if (onCompletion) onCompletion(false, nullptr);
        return;
    }
    if (auto it = Cache().find(url); it != Cache().end()) {
        if (onCompletion) onCompletion(true, it->second);
        return;
    }
    RequestOptions options;
    options.timeoutSeconds = WebRequestHost::RequestTimeoutSeconds();
    WebRequestHost::Client().GetImage(url, [url, onCompletion = std::move(onCompletion)](
                                               const HttpResponse& response, ImagePtr image) {
        const bool ok = response.TransportOk();
        if (!ok) {
            Log::E(kTag, "Response Error: {0}, {1}", url, response.errorText);
            image = nullptr;
        } else if (image && !Cache().count(url)) {
            Cache().emplace(url, image);
        }
        WebRequestHost::AfterNextPoll([onCompletion, ok, image = std::move(image)] {
            if (onCompletion) onCompletion(ok, image);
        });
    }, options);
}

const std::map<std::string, ImagePtr>& VeskWebRequestUtil::textureDic() {
    return Cache();
}

void VeskWebRequestUtil::ResetForTests() {
    Cache().clear();
}

}  // namespace tumbla
