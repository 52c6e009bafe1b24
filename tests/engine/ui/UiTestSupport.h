#pragma once
// A headless canvas, an input feed and an event system for UI tests. The
// layout is the reference canvas at scale 1, so screen pixels and canvas
// units coincide unless a test picks another layout.

#include <gtest/gtest.h>

#include "engine/core/AppHost.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"

namespace tumbla::test {

class UiFixture : public ::testing::Test {
protected:
    UiFixture() : world(host.GetWorld()), canvas(world.CreateObject("Canvas")) {
        canvas.AddRect();
        canvas.AddComponent<Canvas>();
        UiScreen::ResetForTests();
    }

    // A rectangle with its lower-left corner at `min` (canvas units inside
    // the parent's rectangle) and the given size.
    GameObject& MakeAt(const std::string& name, GameObject* parent, glm::vec2 min, glm::vec2 size) {
        GameObject& o = world.CreateObject(name, parent ? &parent->transform : &canvas.transform);
        RectTransform& rt = o.AddRect();
        rt.anchorMin = rt.anchorMax = glm::vec2(0.0f);
        rt.pivot = glm::vec2(0.0f);
        rt.anchoredPosition = min;
        rt.sizeDelta = size;
        return o;
    }
    UiImage& ImageAt(const std::string& name, GameObject* parent, glm::vec2 min, glm::vec2 size) {
        return MakeAt(name, parent, min, size).AddComponent<UiImage>();
    }

    void Process() { events.Process(world, input, layout); }
    void Down(glm::vec2 p) {
        input.BeginFrame();
        input.OnPointerDown(kMousePointerId, CanvasToScreen(p, layout));
        Process();
    }
    void MoveTo(glm::vec2 p) {
        input.BeginFrame();
        input.OnPointerMove(kMousePointerId, CanvasToScreen(p, layout));
        Process();
    }
    void Up(glm::vec2 p) {
        input.BeginFrame();
        input.OnPointerUp(kMousePointerId, CanvasToScreen(p, layout));
        Process();
    }
    void Click(glm::vec2 p) {
        Down(p);
        Up(p);
    }

    TestHost host;
    World& world;
    GameObject& canvas;
    CanvasLayout layout;
    InputState input;
    EventSystem events;
};

}  // namespace tumbla::test
