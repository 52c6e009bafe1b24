/*
 * Runs HTTP requests on curl's multi interface without blocking the caller. Get, PostForm and
 * GetImage build a Request through Prepare and hand it to Start, which puts it in a slot and
 * returns an index and generation. Poll lets curl work; Finish moves each ended request from its
 * slot to `finished`, and Deliver then calls the completions. Refused, failed and cancelled
 * requests also leave through `finished`, so completions run inside Poll or Shutdown and not
 * inside Get or Cancel. The slot index stored in the easy handle leads from a curl message back to
 * its request.
 */
#include "engine/http/HttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <mutex>

#include "engine/base/EngineLog.h"
#include "engine/image/ImageCodec.h"

namespace tumbla {
namespace {

using Clock = std::chrono::steady_clock;

// Loopback never goes through a proxy, whatever http_proxy says.
constexpr const char* kNoProxy = "127.0.0.1,localhost,::1";
constexpr const char* kProtocols = "http,https";
// Rounds of cancel-and-deliver at shutdown; a completion that keeps
// starting requests must not keep shutdown alive forever.
constexpr int kShutdownRounds = 8;

CURLM* Multi(void* multi) {
    return static_cast<CURLM*>(multi);
}

bool HasSchemeHttp(const std::string& url) {
    auto startsWith = [&](const char* prefix) {
        const size_t n = std::strlen(prefix);
        if (url.size() < n) return false;
        for (size_t i = 0; i < n; ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

bool HasLineBreakOrNul(std::string_view text) {
    // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the view
    // would end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos;
}

// An HTTP status is not an error here: CURLOPT_FAILONERROR is not set, so a 404 answer arrives as
// CURLE_OK and shows in response.status alone.
HttpError MapCurlCode(CURLcode code, bool tooLarge) {
    switch (code) {
        case CURLE_OK:
            return HttpError::None;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpError::Timeout;
        case CURLE_FILESIZE_EXCEEDED:
            return HttpError::TooLarge;
        // OnBody stops a transfer by causing this code too, so the flag tells an oversized body
        // from other write failures.
        case CURLE_WRITE_ERROR:
            return tooLarge ? HttpError::TooLarge : HttpError::Other;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return HttpError::Connect;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            return HttpError::Tls;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return HttpError::InvalidRequest;
        default:
            return HttpError::Other;
    }
}

}  // namespace

// One transfer with the data curl reads or writes while it runs. curl holds plain pointers to this
// object, to errorBuffer, to headerList and to the bytes of postBody, so it lives on the heap:
// only the unique_ptr moves between slot and queue, and the addresses stay the same.
struct HttpClient::Request {
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string postBody;
    HttpResponse response;
    Completion completion;
    ImageCompletion imageCompletion;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    Clock::time_point start = Clock::now();
    std::string refusal;  // set when the request is refused before sending
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Request() { Release(); }
    // May run twice, first from Finish or Start and again from the destructor; the nulled pointers
    // make the second call do nothing. The easy handle goes first because it still refers to the
    // header list.
    void Release() {
        if (easy) curl_easy_cleanup(easy);
        easy = nullptr;
        if (headerList) curl_slist_free_all(headerList);
        headerList = nullptr;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto* r = static_cast<Request*>(self);
        const size_t n = size * count;
        // With maxBytes 1000 and 900 bytes held, a chunk of 100 still fits and one of 101 ends the
        // transfer. Nothing of the refused chunk is kept.
        if (r->response.body.size() + n > r->maxBytes) {
            r->tooLarge = true;
            return 0;  // makes curl stop with CURLE_WRITE_ERROR
        }
        r->response.body.append(data, n);
        return n;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto* r = static_cast<Request*>(self);
        const size_t n = size * count;
        std::string_view line(data, n);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        // A status line starts a new answer (after a redirect or a 100
        // Continue): only the final answer's headers are kept.
        if (line.rfind("HTTP/", 0) == 0) {
            r->response.headers.clear();
            return n;
        }
        const size_t colon = line.find(':');
        // Skips lines that are not "name: value", such as the blank line closing the headers. They
        // still return n, because any other count would make curl abort.
        if (colon == std::string_view::npos || colon == 0) return n;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        r->response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
        return n;
    }
};

// curl's global set-up runs once however many clients are made. A failure is logged and not tried
// again, since call_once counts the call as done.
void HttpClient::GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (rc != CURLE_OK) {
            EngineLog::Write(LogSeverity::Error,
                             std::string("[Http] curl_global_init failed: ") + curl_easy_strerror(rc));
        }
    });
}

HttpClient::HttpClient() {
    GlobalInit();
    multi = curl_multi_init();
}

// Handles leave the multi handle before they are freed, and the multi handle is closed last, the
// order curl asks for. Completions still waiting are dropped without being called; Shutdown is the
// way to have them delivered first.
HttpClient::~HttpClient() {
    for (auto& slot : slots) {
        if (slot.request && slot.request->easy) curl_multi_remove_handle(Multi(multi), slot.request->easy);
        slot.request.reset();
    }
    finished.clear();
    if (multi) curl_multi_cleanup(Multi(multi));
}

// Builds a GET transfer with the safe defaults. A refused request comes
// back with `refusal` set and no transfer.
std::unique_ptr<HttpClient::Request> HttpClient::Prepare(const std::string& url,
                                                         const RequestOptions& options) {
    auto request = std::make_unique<Request>();
    request->response.url = url;
    request->maxBytes = options.maxResponseBytes;
    if (!HasSchemeHttp(url)) request->refusal = "only http and https addresses are allowed";
    if (request->refusal.empty()) {
        request->easy = curl_easy_init();
        if (!request->easy) request->refusal = "cannot create a transfer";
    }
    if (request->refusal.empty()) {
        CURL* e = request->easy;
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, kProtocols);
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, options.maxRedirects);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_NOPROXY, kNoProxy);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(options.connectTimeoutSeconds * 1000.0));
        if (options.timeoutSeconds > 0.0) {
            // At least 1 ms: 0 would mean "no time-out" to curl.
            const long ms = static_cast<long>(options.timeoutSeconds * 1000.0);
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms > 0 ? ms : 1L);
        }
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytesPerSecond);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
        // Lets curl refuse a body whose announced length is too large before reading it; OnBody
        // counts the bytes that really arrive, for answers with no length.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxResponseBytes));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Request::OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, request.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Request::OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, request.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, request->errorBuffer);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Tumbla/0.1");
        for (const auto& [name, value] : options.headers) {
            // curl puts these lines into the request as given: a line break would start another
            // header, a NUL would cut the line at c_str(), and a colon would move the end of the
            // name.
            if (name.empty() || name.find(':') != std::string::npos || HasLineBreakOrNul(name) ||
                HasLineBreakOrNul(value)) {
                // The easy handle already exists here; Start sees the refusal first and releases
                // it unsent.
                request->refusal = "request header with a line break, colon in its name, or empty name";
                break;
            }
            // "Name;" is curl's way to send a header with an empty value.
            const std::string line = value.empty() ? name + ";" : name + ": " + value;
            request->headerList = curl_slist_append(request->headerList, line.c_str());
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, request->headerList);
    }
    return request;
}

HttpRequestHandle HttpClient::Get(const std::string& url, Completion completion,
                                  const RequestOptions& options) {
    auto request = Prepare(url, options);
    request->completion = std::move(completion);
    return Start(std::move(request));
}

HttpRequestHandle HttpClient::PostForm(const std::string& url, const HttpFields& fields,
                                       Completion completion, const RequestOptions& options) {
    auto request = Prepare(url, options);
    request->completion = std::move(completion);
    if (request->easy) {
        // "Expect:" with nothing after the colon tells curl to leave the
        // header out: no 100-continue round trip before large forms.
        request->headerList = curl_slist_append(request->headerList, "Expect:");
        curl_easy_setopt(request->easy, CURLOPT_HTTPHEADER, request->headerList);
        // curl sends "Content-Type: application/x-www-form-urlencoded" for
        // POSTFIELDS unless a header overrides it.
        request->postBody = EncodeForm(fields);
        // curl keeps this pointer without copying the bytes, so postBody must not change until the
        // transfer ends.
        curl_easy_setopt(request->easy, CURLOPT_POSTFIELDS, request->postBody.c_str());
        curl_easy_setopt(request->easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request->postBody.size()));
    }
    return Start(std::move(request));
}

HttpRequestHandle HttpClient::GetImage(const std::string& url, ImageCompletion completion,
                                       const RequestOptions& options) {
    auto request = Prepare(url, options);
    request->imageCompletion = std::move(completion);
    return Start(std::move(request));
}

HttpRequestHandle HttpClient::Start(std::unique_ptr<Request> request) {
    // A refused request gets no slot, so the caller receives an empty handle, yet the completion
    // still runs on the next Poll or Shutdown.
    if (!request->refusal.empty()) {
        EngineLog::Write(LogSeverity::Warning, "[Http] request refused: " + request->refusal);
        request->response.error = HttpError::InvalidRequest;
        request->response.errorText = request->refusal;
        request->Release();
        finished.push_back(std::move(request));
        return {};
    }
    std::uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    curl_easy_setopt(request->easy, CURLOPT_PRIVATE,
                     reinterpret_cast<void*>(static_cast<std::uintptr_t>(index)));
    const CURLMcode rc = curl_multi_add_handle(Multi(multi), request->easy);
    Slot& slot = slots[index];
    slot.request = std::move(request);
    if (rc != CURLM_OK) {
        // Release clears `easy`, so Finish neither removes a handle that was not added nor lowers
        // `running`, which has not been raised yet.
        slot.request->Release();
        Finish(index, HttpError::Other, std::string("cannot start transfer: ") + curl_multi_strerror(rc));
        return {};
    }
    ++running;
    return {index, slot.generation};
}

HttpClient::Request* HttpClient::Resolve(HttpRequestHandle handle) const {
    if (handle.IsNull() || handle.index >= slots.size()) return nullptr;
    const Slot& slot = slots[handle.index];
    // A handle with slot 3, generation 5 stops matching once Finish has raised the slot to 6, even
    // after slot 3 is used again.
    return slot.generation == handle.generation ? slot.request.get() : nullptr;
}

bool HttpClient::IsRunning(HttpRequestHandle handle) const {
    return Resolve(handle) != nullptr;
}

// Ends the transfer at once but leaves the completion to the next Poll, with HttpError::Cancelled
// and an empty body. Returns false when the request has already ended, even if its completion is
// still waiting.
bool HttpClient::Cancel(HttpRequestHandle handle) {
    if (!Resolve(handle)) return false;
    Finish(handle.index, HttpError::Cancelled, "cancelled");
    return true;
}

// Takes the request out of its slot and queues it for delivery.
void HttpClient::Finish(std::uint32_t index, HttpError error, std::string errorText) {
    Slot& slot = slots[index];
    std::unique_ptr<Request> request = std::move(slot.request);
    if (request->easy) {
        if (curl_multi_remove_handle(Multi(multi), request->easy) == CURLM_OK && running > 0) --running;
        long status = 0;
        // Must be read before Release frees the easy handle; stays 0 when no answer came.
        curl_easy_getinfo(request->easy, CURLINFO_RESPONSE_CODE, &status);
        request->response.status = status;
    }
    request->Release();
    request->response.error = error;
    request->response.errorText = std::move(errorText);
    // A body cut off at the limit or by cancelling is not handed out; after other errors the part
    // received is kept.
    if (error == HttpError::Cancelled || error == HttpError::TooLarge) request->response.body.clear();
    request->response.elapsedSeconds = std::chrono::duration<double>(Clock::now() - request->start).count();
    finished.push_back(std::move(request));
    ++slot.generation;
    // Keeps 0 from being used as a generation when the counter wraps around.
    if (slot.generation == 0) slot.generation = 1;
    freeSlots.push_back(index);
}

void HttpClient::DrainMulti() {
    int stillRunning = 0;
    curl_multi_perform(Multi(multi), &stillRunning);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(Multi(multi), &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        void* priv = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
        const auto index = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(priv));
        if (index >= slots.size() || !slots[index].request) continue;
        Request& r = *slots[index].request;
        // Removing a handle from the multi handle makes its message invalid, so the result and the
        // text are copied before Finish does that.
        const CURLcode code = msg->data.result;
        const HttpError error = MapCurlCode(code, r.tooLarge);
        std::string text;
        if (error == HttpError::TooLarge) {
            text = "response larger than " + std::to_string(r.maxBytes) + " bytes";
        } else if (code != CURLE_OK) {
            text = r.errorBuffer[0] ? r.errorBuffer : curl_easy_strerror(code);
        }
        Finish(index, error, std::move(text));
    }
}

void HttpClient::Deliver() {
    std::vector<std::unique_ptr<Request>> batch;
    // Taking the queue away first lets completions call Get or Cancel: these append to the new
    // `finished`, not to the vector being walked, and wait for the next Poll.
    batch.swap(finished);
    for (auto& request : batch) {
        if (request->imageCompletion) {
            ImagePtr image;
            if (request->response.TransportOk()) {
                std::string why;
                image = ImageCodec::Decode(request->response.body, &why);
                if (!image)
                    EngineLog::Write(LogSeverity::Warning, "[Http] " + request->response.url + ": " + why);
            }
            request->imageCompletion(request->response, std::move(image));
        } else if (request->completion) {
            request->completion(request->response);
        }
    }
}

void HttpClient::Poll() {
    if (running == 0 && finished.empty()) return;
    if (running > 0) DrainMulti();
    Deliver();
}

void HttpClient::Shutdown() {
    // Each round cancels what runs and delivers it; a completion that starts a request gives the
    // next round work. With completions that start nothing, the second round finds nothing left
    // and returns.
    for (int round = 0; round < kShutdownRounds; ++round) {
        for (std::uint32_t i = 0; i < slots.size(); ++i) {
            if (slots[i].request) Finish(i, HttpError::Cancelled, "cancelled: client shutting down");
        }
        if (finished.empty()) return;
        Deliver();
    }
    if (running > 0 || !finished.empty()) {
        EngineLog::Write(LogSeverity::Warning,
                         "[Http] shutdown: completions kept starting requests; dropped");
    }
}

std::size_t HttpClient::PendingCount() const {
    // Counts ended requests until delivery begins; those in the batch Deliver is working through
    // are in neither number.
    return running + finished.size();
}

}  // namespace tumbla
