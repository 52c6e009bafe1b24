#pragma once
// The UI root on a headless host with the built templates, the process-wide
// state reset around each test, and the UI sounds recorded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/ui/PanelManager.h"
#include "support/TestSupport.h"

namespace tumbla::test {

class UiTest : public ::testing::Test {
protected:
    UiTest();
    ~UiTest() override;

    // Name of the layer root that holds the panel (or the mask).
    std::string LayerOf(ObjectHandle object) const;
    GameObject& Mask() const { return *panels->MaskObject().Get(); }
    float MaskAlpha() const;
    // The panel's child under `path` ("Content/retryBtn").
    GameObject* Child(const std::string& panel, const std::string& path) const;
    // Presses the named button of an open panel, then lets the tap guard pass.
    void Press(const std::string& panel, const std::string& button);
    void Wait(double seconds) { host.StepFor(seconds); }

    TempDir dir;
    LogCapture logs;
    TestHost host;
    World& world;
    PanelManager* panels = nullptr;
    std::vector<std::string> sounds;
};

}  // namespace tumbla::test
