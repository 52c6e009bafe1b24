#pragma once
// Shared pieces of the local-server tests: a fixture that resets every
// static facade, pins the network time and the real-time clock, seeds the
// server generator and serves a known game configuration; and fake backends.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/DateTime.h"
#include "game/net/ServerBackends.h"
#include "game/net/ServerRecords.h"
#include "support/TestSupport.h"

namespace tumbla::test {

// Scripted results used unless a test installs others: roulette 7, 4, 0, 1
// (0 and 1 never come from a wheel table) and slots 4, 3, 0, 6.
extern const char* const kTestGameConfig;

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The network time the fixture starts from: 2026-12-23 12:00:00.
    static DateTime Start();
    // Moves the real-time clock (and so both server clocks) on.
    void Advance(double seconds) { realtime += seconds; }
    // Sets the network time now to `t` (the real-time clock keeps running from here).
    void SetNow(DateTime t);
    void UseGameConfig(const std::string& text);
    // One TimerManager tick (delivers the backends' later-frame answers).
    void Tick(float dt = 0.016f);

    TempDir dir;
    LogCapture logs;
    double realtime = 100.0;
};

// One roulette and one slots draw from the local server, answered at once.
RouletteResult Spin();
SlotsResult Slot();

// A maker backend that answers at once with a fixed text per call kind.
struct FakeMakerBackend : IMakerBackend {
    struct Call {
        std::string kind;
        std::vector<std::string> args;
    };
    bool ok = true;
    std::string answer;
    std::vector<Call> calls;
    void SendVerify(const std::string& phone, const std::string& countryCode, BackendCompletion done) override {
        calls.push_back({"SendVerify", {phone, countryCode}});
        done(ok, answer);
    }
    void CashApply(const std::string& phone, const std::string& code, const std::string& zone,
                   const std::string& type, const std::string& email, BackendCompletion done) override {
        calls.push_back({"CashApply", {phone, code, zone, type, email}});
        done(ok, answer);
    }
    void CashType(BackendCompletion done) override {
        calls.push_back({"CashType", {}});
        done(ok, answer);
    }
    void CashHistory(BackendCompletion done) override {
        calls.push_back({"CashHistory", {}});
        done(ok, answer);
    }
};

struct FakeRemoteBackend : IRemoteBackend {
    struct Call {
        std::string path;
        std::string body;  // JSON text, members in order
    };
    bool ok = true;
    std::string answer = R"({"code":0,"data":""})";
    std::vector<Call> calls;
    void Post(const std::string& path, const nlohmann::ordered_json& body, BackendCompletion done) override {
        calls.push_back({path, body.dump()});
        done(ok, answer);
    }
};

}  // namespace tumbla::test
