#pragma once
// The engine's HTTP client: libcurl's multi interface, advanced once per
// frame by Poll() on the main thread. Nothing blocks: calls only queue a
// request, and every completion runs from a later Poll(), never inside the
// call that started the request.
//
// Frame loop contract: call Poll() once per frame at a fixed point, ideally
// at the start of the frame before any update runs. Then a request made
// during frame N completes at the earliest in frame N+1. At quit, call
// Shutdown() before the listeners' owners go away: it cancels what is still
// running and runs those completions with HttpError::Cancelled.
//
// Safety defaults on every request: TLS peer and host verified; only http
// and https (also for redirects); redirects not followed unless asked; a
// connect time-out and a low-speed abort; a response-size cap; no signals
// (CURLOPT_NOSIGNAL); no proxy for loopback addresses.
//
// Not thread-safe: main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Image.h"
#include "engine/http/HttpTypes.h"

namespace tumbla {

class HttpClient {
public:
    using Completion = std::function<void(const HttpResponse&)>;
    // `image` is null when the transfer failed or the bytes are no picture.
    using ImageCompletion = std::function<void(const HttpResponse&, ImagePtr image)>;

    // Initialises libcurl for the process. Call once from main() before any
    // other thread starts; later calls do nothing. The constructor calls it
    // too, as a fallback for tests and tools.
    static void GlobalInit();

    HttpClient();
    // Frees every transfer WITHOUT running completions (their owners may
    // already be gone). Call Shutdown() first to deliver cancellations.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Each request call returns a handle for Cancel(). A request refused
    // before sending (not http/https, a header with a line break) returns a
    // null handle; its completion still runs, from the next Poll(), with
    // HttpError::InvalidRequest.

    // GET `url`. `options.timeoutSeconds` > 0 bounds the whole transfer.
    HttpRequestHandle Get(const std::string& url, Completion completion, const RequestOptions& options = {});

    // POST `fields` as application/x-www-form-urlencoded, in the order given.
    HttpRequestHandle PostForm(const std::string& url, const HttpFields& fields, Completion completion,
                               const RequestOptions& options = {});

    // GET and decode the body as a picture (PNG, JPEG, ...). The status is
    // not checked; the response is passed along for callers that care.
    HttpRequestHandle GetImage(const std::string& url, ImageCompletion completion,
                               const RequestOptions& options = {});

    // Stops a running request; its completion runs with HttpError::Cancelled
    // from the next Poll(). False when the handle is stale (the request
    // already completed, or its completion is already queued).
    bool Cancel(HttpRequestHandle handle);
    bool IsRunning(HttpRequestHandle handle) const;

    // Advances all transfers without blocking and runs the completions of
    // those that ended. Completions may start or cancel requests; new ones
    // first move on the next Poll().
    void Poll();

    // Cancels everything still running and runs every queued completion now
    // (running ones with HttpError::Cancelled). The client stays usable.
    void Shutdown();

    // Requests started and not yet delivered.
    std::size_t PendingCount() const;

private:
    struct Request;
    struct Slot {
        std::uint32_t generation = 1;
        std::unique_ptr<Request> request;
    };

    std::unique_ptr<Request> Prepare(const std::string& url, const RequestOptions& options);
    HttpRequestHandle Start(std::unique_ptr<Request> request);
    void Finish(std::uint32_t index, HttpError error, std::string errorText);
    void DrainMulti();
    void Deliver();
    Request* Resolve(HttpRequestHandle handle) const;

    void* multi = nullptr;  // CURLM*, kept opaque so curl stays inside this module
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    // Ended requests awaiting delivery on the next Poll(), in end order.
    std::vector<std::unique_ptr<Request>> finished;
    std::size_t running = 0;
};

}  // namespace tumbla
