/*
 * Checks the order and the number of calls that quit and pause listeners get from an AppLifecycle.
 * Each test builds its own instance, so no state carries over. The listeners append to a local
 * vector, and the comparison at the end shows which ran, how often and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/AppLifecycle.h"

namespace tumbla {

TEST(AppLifecycle, ListenersRunByOrderThenByRegistration) {
    AppLifecycle app;
    std::vector<std::string> calls;
    // Registered first but with order 10, so it must run after both order 0 listeners, which keep
    // their registration order.
    app.AddQuitListener(10, [&] { calls.push_back("late"); });
    app.AddQuitListener(0, [&] { calls.push_back("first"); });
    app.AddQuitListener(0, [&] { calls.push_back("second"); });
    app.AddPauseListener(-5, [&](bool p) { calls.push_back(p ? "pause" : "resume"); });
    app.Quit();
    // A repeated Quit must add no further calls to the list.
    app.Quit();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "late"}));
    EXPECT_TRUE(app.HasQuit());
}

TEST(AppLifecycle, PauseNotifiesOnlyOnChange) {
    AppLifecycle app;
    std::vector<bool> seen;
    app.AddPauseListener(0, [&](bool paused) { seen.push_back(paused); });
    // A new instance is not paused, so this call changes nothing and must record nothing.
    app.SetPaused(false);
    app.SetPaused(true);
    app.SetPaused(true);
    app.SetPaused(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(app.IsPaused());
}

TEST(AppLifecycle, ListenersMayRemoveAndAddListenersWhileCalled) {
    AppLifecycle app;
    std::vector<std::string> calls;
    AppLifecycle::ListenerId victim = 0;
    AppLifecycle::ListenerId self = 0;
    self = app.AddPauseListener(0, [&](bool) {
        calls.push_back("self");
        EXPECT_TRUE(app.Remove(victim));
        EXPECT_TRUE(app.Remove(self));
        // Order -1 would put this ahead of the running listener, yet it must stay silent until the
        // next change. The removed victim, due later in the same round, must not run either.
        app.AddPauseListener(-1, [&](bool) { calls.push_back("added"); });
    });
    victim = app.AddPauseListener(1, [&](bool) { calls.push_back("victim"); });
    app.SetPaused(true);
    EXPECT_EQ(calls, std::vector<std::string>{"self"});
    app.SetPaused(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "added"}));
    EXPECT_FALSE(app.Remove(victim));
    EXPECT_FALSE(app.Remove(0));
}

}  // namespace tumbla
