#pragma once
// The local server's trusted clock: the "Date" header of a few web pages,
// taken once per process, plus the real time elapsed since (RealtimeClock).
//
// FetchNetTime sends one GET to every site at once (time-out per request);
// the first answer without a transport error that carries a non-empty,
// readable "Date" header wins. Answers after that are ignored. When every
// site has failed, the device clock's local time is taken instead. onFinish
// runs once, when the time is known. A call after the time was taken returns
// at once without running its onFinish; a call while a fetch is running
// starts no new requests and its onFinish runs with the first one's.
//
// Times are local clock values (the "Date" header is converted from GMT to
// the device's zone). Main thread: completions come from HttpClient::Poll.

#include <functional>
#include <string>
#include <vector>

#include "engine/base/DateTime.h"

namespace tumbla {
class HttpClient;
}

namespace tumbla::ShadowServer {

struct NetTimeOptions {
    std::vector<std::string> sites;  // plain page addresses; the body is not used
    double timeoutSeconds = 3.0;
    // "netTime.sites" and "netTime.timeoutSeconds" of the global settings.
    static NetTimeOptions FromSettings();
};

class NetTimeUtil {
public:
    // `client` must outlive the fetch (the app's one client).
    static void FetchNetTime(HttpClient& client, std::function<void()> onFinish);
    static void FetchNetTime(HttpClient& client, const NetTimeOptions& options, std::function<void()> onFinish);

    // The time taken plus the real time since; before any time was taken the
    // empty date (year 1) plus the seconds since launch.
    static DateTime Now();
    // A time has been taken (from a page or the device clock).
    static bool IsFinish();

    // Tests: take `time` as if a page had answered it now.
    static void SetNetTimeForTests(DateTime time);
    static void ResetForTests();
};

}  // namespace tumbla::ShadowServer
