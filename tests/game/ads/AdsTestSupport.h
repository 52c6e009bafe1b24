#pragma once
// The ads on a headless host: the stand-in networks on the scripted clock,
// settings with the test's overrides, the timers ticking, analytics to the
// test's data folder, and an order log the tests fill from the notifies.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/AppHost.h"
#include "engine/core/World.h"
#include "support/TestSupport.h"

namespace tumbla {
class StandInAdNetwork;
}

namespace tumbla::test {

class AdsTest : public ::testing::Test {
protected:
    AdsTest();
    ~AdsTest() override;

    // Settings: the built defaults with `sdk` members replaced (call before Start).
    void UseSdk(const nlohmann::json& sdk);
    // Installs the ads and starts both networks.
    void Start();
    void Wait(double seconds) { host.StepFor(seconds); }
    bool WaitUntil(const std::function<bool()>& done, double maxSeconds) {
        return host.StepUntil(done, static_cast<int>(maxSeconds * 60.0) + 1);
    }
    StandInAdNetwork& Mediation();
    StandInAdNetwork& Maker();
    // The analytics events of the stand-in's file, in order.
    std::vector<nlohmann::json> AnalyticsEvents(const std::string& name) const;

    TempDir dir;
    LogCapture logs;
    TestHost host;
    World& world;
    nlohmann::json sdkOverrides = nlohmann::json::object();
};

}  // namespace tumbla::test
