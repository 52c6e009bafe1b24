/*
 * Drives HttpClient against a real server on the loopback interface and checks what reaches the
 * completions. A typical test starts a TestServer, issues requests whose completions write into
 * Result objects, then pumps the client with PollUntil, because a completion runs from Poll (or
 * Shutdown) and not from the call that starts the request. The server answers on its own thread,
 * while client calls and completions stay on the test's thread, so a Result needs no lock. The
 * last test covers form encoding by itself, without client or server.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/http/HttpClient.h"
#include "engine/image/ImageCodec.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

using namespace std::chrono_literals;

// A fixed value, so that the client test can compare the whole header, comma, spaces and colons
// included.
constexpr const char* kDate = "Wed, 23 Dec 2026 17:00:00 GMT";

// A loopback server on an ephemeral port with the routes the tests use.
class TestServer {
public:
    // The order matters: routes are registered first, then the port is bound, then the thread
    // starts, and the constructor returns once the server reports that it is running. A test can
    // therefore send its first request at once, and the destructor never stops a server that has
    // yet to start.
    TestServer() {
        server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Date", kDate);
            res.set_header("X-Mixed-Case", "yes");
            res.set_content("hello body", "text/plain");
        });
        server.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            // Checks the exact wire form, so field order and encoding count.
            const bool bodyOk = req.body == "data=a%2Bb%3D%3D&signature=x%20y&timestamp=1700000000&empty=";
            const bool typeOk = req.get_header_value("Content-Type") == "application/x-www-form-urlencoded";
            const bool authOk = req.get_header_value("Authorization") == "token-123";
            // The status carries the verdict back to the test, and the echoed body shows what
            // arrived when the verdict is 400.
            res.status = bodyOk && typeOk && authOk ? 200 : 400;
            res.set_content(req.body, "text/plain");
        });
        // Takes up to 500 x 10 ms = 5 s, far beyond the 0.3 s time-out used against it. The flag
        // is read between the short sleeps, so shutting down need not wait for the full 5 s.
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 500 && !stopping; ++i) std::this_thread::sleep_for(10ms);
            res.set_content("late", "text/plain");
        });
        // A body set in one piece goes out with a Content-Length, so its size is known to the
        // client before the data arrives.
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(300000, 'b'), "application/octet-stream");
        });
        server.Get("/bigchunked", [](const httplib::Request&, httplib::Response& res) {
            // The provider is called again and again with the number of bytes sent so far. Thirty
            // chunks of 10000 bytes reach offset 300000, where done() ends the body; the total is
            // never announced in a header.
            res.set_chunked_content_provider("application/octet-stream",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= 300000) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 const std::string chunk(10000, 'c');
                                                 return sink.write(chunk.data(), chunk.size());
                                             });
        });
        // set_redirect answers 302 unless told otherwise, which is the status the redirect test
        // expects.
        server.Get("/redirect",
                   [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        server.Get("/image", [](const httplib::Request&, httplib::Response& res) {
            Image image;
            image.width = 2;
            image.height = 1;
            // Two opaque pixels in RGBA order, red and then blue, so that swapped channels or
            // swapped pixels would show.
            image.rgba = {255, 0, 0, 255, 0, 0, 255, 255};
            res.set_content(ImageCodec::EncodePng(image), "image/png");
        });
        server.set_tcp_nodelay(true);  // no delayed-ACK stalls between header and body writes
        // Binding on this thread means the port is known before the server thread starts and
        // before Url can be called.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~TestServer() {
        // The flag has to be raised before stop() and join(): the server thread waits for its
        // running handlers, and a /slow handler would otherwise hold up the join for the rest of
        // its 5 s.
        stopping = true;
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

private:
    httplib::Server server;
    // Declared before the flag and the port, yet started in the constructor's body, when all the
    // members already exist.
    std::thread thread;
    std::atomic<bool> stopping{false};
    int port = 0;
};

// Polls like a frame loop (about 1 ms a frame) until `done` or 10 s.
template <typename Done>
void PollUntil(HttpClient& client, Done done) {
    // The deadline keeps a request that never completes from hanging the test run. Running into it
    // is silent, so callers have to check their own flags afterwards.
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < limit) {
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
}

// Records what a completion received. The counter is kept beside the flag so that a second
// delivery of the same response can be noticed.
struct Result {
    bool called = false;
    int calls = 0;
    HttpResponse response;
    // The returned callback holds a pointer to this Result, which must therefore stay alive and at
    // the same address until the completion has run. The response is copied, so it can be examined
    // after the callback returns.
    HttpClient::Completion Sink() {
        return [this](const HttpResponse& r) {
            called = true;
            ++calls;
            response = r;
        };
    }
};

}  // namespace

TEST(HttpClient, GetDeliversBodyStatusAndHeadersLookedUpIgnoringCase) {
    TestServer server;
    HttpClient client;
    Result result;
    client.Get(server.Url("/hello"), result.Sink());
    PollUntil(client, [&] { return result.called; });
    ASSERT_TRUE(result.called);
    EXPECT_TRUE(result.response.Succeeded()) << result.response.errorText;
    EXPECT_EQ(result.response.status, 200);
    EXPECT_EQ(result.response.body, "hello body");
    // ASSERT rather than EXPECT, because the next line dereferences the pointer; a missing header
    // gives null, as the "Absent" lookup below shows.
    ASSERT_NE(result.response.Header("date"), nullptr);
    EXPECT_EQ(*result.response.Header("Date"), kDate);
    ASSERT_NE(result.response.Header("x-mixed-case"), nullptr);
    EXPECT_EQ(*result.response.Header("X-MIXED-CASE"), "yes");
    EXPECT_EQ(result.response.Header("Absent"), nullptr);
    EXPECT_GT(result.response.elapsedSeconds, 0.0);
    // By the time its completion has been seen, the request no longer counts as pending.
    EXPECT_EQ(client.PendingCount(), 0u);
}

TEST(HttpClient, PostFormSendsFieldsInOrderWithTheAuthorizationHeader) {
    TestServer server;
    HttpClient client;
    Result result;
    RequestOptions options;
    options.headers = {{"Authorization", "token-123"}};
    // The values are passed raw and encoded by the client: "a+b==" becomes a%2Bb%3D%3D and "x y"
    // becomes x%20y. The empty field must still be sent, as "empty=".
    client.PostForm(server.Url("/form"),
                    {{"data", "a+b=="}, {"signature", "x y"}, {"timestamp", "1700000000"}, {"empty", ""}},
                    result.Sink(), options);
    PollUntil(client, [&] { return result.called; });
    EXPECT_EQ(result.response.status, 200) << "server saw: " << result.response.body;
}

TEST(HttpClient, TimeOutFiresWithinItsBound) {
    TestServer server;
    HttpClient client;
    Result result;
    RequestOptions options;
    options.timeoutSeconds = 0.3;
    client.Get(server.Url("/slow"), result.Sink(), options);
    PollUntil(client, [&] { return result.called; });
    EXPECT_EQ(result.response.error, HttpError::Timeout) << result.response.errorText;
    EXPECT_FALSE(result.response.errorText.empty());
    // The lower bound leaves 0.05 s of slack under the 0.3 s limit. The upper bound stays below
    // the 5 s the route can take, so a client that waited for the answer would fail here.
    EXPECT_GE(result.response.elapsedSeconds, 0.25);
    EXPECT_LT(result.response.elapsedSeconds, 3.0);
}

TEST(HttpClient, ResponseLargerThanTheCapFails) {
    TestServer server;
    HttpClient client;
    // With and without a Content-Length: the cap holds either way.
    for (const char* path : {"/big", "/bigchunked"}) {
        // The second request uses default options and proves that the route delivers its 300000
        // bytes, so the failure of the first can be put down to the cap of 100000.
        Result capped, allowed;
        RequestOptions small;
        small.maxResponseBytes = 100000;
        client.Get(server.Url(path), capped.Sink(), small);
        client.Get(server.Url(path), allowed.Sink());
        PollUntil(client, [&] { return capped.called && allowed.called; });
        EXPECT_EQ(capped.response.error, HttpError::TooLarge) << path << ": " << capped.response.errorText;
        // A response over the cap hands over no partial body.
        EXPECT_TRUE(capped.response.body.empty()) << path;
        EXPECT_TRUE(allowed.response.Succeeded()) << path << ": " << allowed.response.errorText;
        EXPECT_EQ(allowed.response.body.size(), 300000u) << path;
    }
}

TEST(HttpClient, RedirectIsFollowedOnlyWhenAsked) {
    TestServer server;
    HttpClient client;
    Result plain, followed;
    RequestOptions follow;
    follow.followRedirects = true;
    client.Get(server.Url("/redirect"), plain.Sink());
    client.Get(server.Url("/redirect"), followed.Sink(), follow);
    PollUntil(client, [&] { return plain.called && followed.called; });
    // An unfollowed redirect is a normal answer at transport level: the caller gets the 302 and
    // its Location header.
    EXPECT_TRUE(plain.response.TransportOk());
    EXPECT_EQ(plain.response.status, 302);
    EXPECT_NE(plain.response.body, "hello body");
    EXPECT_NE(plain.response.Header("Location"), nullptr);
    EXPECT_EQ(followed.response.status, 200);
    EXPECT_EQ(followed.response.body, "hello body");
    EXPECT_EQ(followed.response.Header("Location"), nullptr);  // headers of the final answer only
}

TEST(HttpClient, CompletionNeverRunsInsideTheCall) {
    TestServer server;
    HttpClient client;
    Result get, refused, chained;
    HttpRequestHandle handle = client.Get(server.Url("/hello"), get.Sink());
    // No Poll has happened yet, so even a response that has already arrived must not have been
    // delivered.
    EXPECT_FALSE(get.called);
    EXPECT_TRUE(client.IsRunning(handle));

    test::LogCapture log;
    // A refused request gives a null handle, but its completion still runs, on the next Poll.
    // Callers thus have one path for failures, whether found at once or later.
    HttpRequestHandle none = client.Get("ftp://127.0.0.1/file", refused.Sink());
    EXPECT_TRUE(none.IsNull());
    EXPECT_FALSE(refused.called);
    client.Poll();
    EXPECT_TRUE(refused.called);
    EXPECT_EQ(refused.response.error, HttpError::InvalidRequest);

    // A request started from a completion does not complete in that Poll.
    bool chainedStartedInPoll = false;
    Result first;
    client.Get(server.Url("/hello"), [&](const HttpResponse&) {
        first.called = true;
        client.Get(server.Url("/hello"), chained.Sink());
        chainedStartedInPoll = true;
    });
    // PollUntil checks its condition right after each Poll's short sleep and before the next Poll,
    // so the checks below see the state left by the very Poll that ran the first completion.
    PollUntil(client, [&] { return first.called; });
    EXPECT_TRUE(chainedStartedInPoll);
    EXPECT_FALSE(chained.called);
    // Waits for the first request too, because its handle is expected to be finished below.
    PollUntil(client, [&] { return chained.called && get.called; });
    EXPECT_TRUE(chained.response.Succeeded());
    EXPECT_FALSE(client.IsRunning(handle));
}

TEST(HttpClient, CancelStopsTheRequestAndDeliversCancelledOnTheNextPoll) {
    TestServer server;
    HttpClient client;
    Result result;
    HttpRequestHandle handle = client.Get(server.Url("/slow"), result.Sink());
    client.Poll();
    // Cancelling ends the request at once as far as the handle goes, but the completion waits for
    // the next Poll, like any other.
    EXPECT_TRUE(client.Cancel(handle));
    EXPECT_FALSE(result.called);
    EXPECT_FALSE(client.Cancel(handle));  // stale now
    client.Poll();
    ASSERT_TRUE(result.called);
    EXPECT_EQ(result.response.error, HttpError::Cancelled);
    EXPECT_EQ(result.calls, 1);
    // Further polls must not deliver the cancelled request a second time.
    for (int i = 0; i < 5; ++i) client.Poll();
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(client.PendingCount(), 0u);
}

TEST(HttpClient, ShutdownCancelsRunningRequestsAndRunsTheirCompletions) {
    TestServer server;
    HttpClient client;
    Result slow;
    client.Get(server.Url("/slow"), slow.Sink());
    client.Poll();
    // Shutdown runs the outstanding completions itself: there is no Poll between it and the check.
    client.Shutdown();
    ASSERT_TRUE(slow.called);
    EXPECT_EQ(slow.response.error, HttpError::Cancelled);
    EXPECT_EQ(client.PendingCount(), 0u);
}

TEST(HttpClient, TransportFailuresAndRefusalsEndInTheFailureBranch) {
    HttpClient client;
    test::LogCapture log;
    struct Case {
        const char* url;
        HttpFields headers;
        HttpError expected;
    };
    // Nothing is expected to listen on port 1, so that connection is refused. The others must be
    // turned down before sending: schemes other than HTTP, line breaks that would start a header
    // of their own, and a colon inside a header name.
    const Case cases[] = {
        {"http://127.0.0.1:1/closed-port", {}, HttpError::Connect},
        {"file:///etc/passwd", {}, HttpError::InvalidRequest},
        {"gopher://127.0.0.1/", {}, HttpError::InvalidRequest},
        {"http://127.0.0.1:1/a\r\nX-Injected: 1", {}, HttpError::InvalidRequest},
        {"http://127.0.0.1:1/", {{"X-Evil", "a\r\nInjected: 1"}}, HttpError::InvalidRequest},
        {"http://127.0.0.1:1/", {{"Bad:Name", "v"}}, HttpError::InvalidRequest},
    };
    // Sized up front because the callbacks point at the elements; growing the vector later would
    // move them.
    std::vector<Result> results(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        RequestOptions options;
        options.headers = cases[i].headers;
        client.Get(cases[i].url, results[i].Sink(), options);
    }
    PollUntil(client, [&] {
        return std::all_of(results.begin(), results.end(), [](const Result& r) { return r.called; });
    });
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(results[i].response.error, cases[i].expected)
            << cases[i].url << ": " << results[i].response.errorText;
        EXPECT_FALSE(results[i].response.Succeeded());
        EXPECT_FALSE(results[i].response.errorText.empty());
    }
}

TEST(HttpClient, GetImageDecodesTheBodyAndAnswersNullForOtherBytes) {
    TestServer server;
    HttpClient client;
    test::LogCapture log;
    ImagePtr picture, notPicture;
    int calls = 0;
    client.GetImage(server.Url("/image"), [&](const HttpResponse& r, ImagePtr image) {
        EXPECT_TRUE(r.TransportOk());
        picture = std::move(image);
        ++calls;
    });
    // The transfer succeeds but its body is text, so the callback still runs, with a null image.
    client.GetImage(server.Url("/hello"), [&](const HttpResponse&, ImagePtr image) {
        notPicture = std::move(image);
        ++calls;
    });
    PollUntil(client, [&] { return calls == 2; });
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 2);
    EXPECT_EQ(picture->height, 1);
    EXPECT_EQ(picture->rgba[0], 255);
    // The second pixel starts at byte 4, so byte 6 is its blue channel.
    EXPECT_EQ(picture->rgba[6], 255);
    EXPECT_EQ(notPicture, nullptr);
}

TEST(HttpTypes, FormEncodingKeepsOrderAndEscapesReservedBytes) {
    EXPECT_EQ(EncodeForm({{"b", "2"}, {"a", "1"}}), "b=2&a=1");
    // Space, plus, ampersand, equals and slash are escaped, the two UTF-8 bytes of the accented
    // letter become %C3 and %A9 one by one, and the tilde stays as it is.
    EXPECT_EQ(UrlEncode("a b+c&d=e/\xc3\xa9~"), "a%20b%2Bc%26d%3De%2F%C3%A9~");
    EXPECT_EQ(EncodeForm({}), "");
}

}  // namespace tumbla
