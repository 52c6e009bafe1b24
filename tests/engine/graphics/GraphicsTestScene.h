#pragma once
// Builds small scenes for the graphics tests from JSON, the way a scene file
// would give them.

#include <nlohmann/json.hpp>

#include "engine/core/AppHost.h"
#include "engine/core/Template.h"
#include "engine/graphics/GraphicsAssets.h"
#include "engine/graphics/GraphicsComponents.h"
#include "engine/graphics/Screen.h"

namespace tumbla::test {

class GraphicsScene {
public:
    GraphicsScene() {
        ComponentRegistry::ResetForTests();
        GraphicsAssets::ResetForTests();
        Screen::ResetForTests();
        RegisterGraphicsComponents();
    }
    ~GraphicsScene() {
        ComponentRegistry::ResetForTests();
        Screen::ResetForTests();
    }
    // Replaces the scene with `objects` (a JSON array of object trees).
    void Load(const nlohmann::json& objects) {
        auto scene = ParseSceneTemplate(nlohmann::json{{"name", "Test"}, {"objects", objects}}, "test");
        host.GetWorld().ActivateScene(scene);
    }
    World& GetWorld() { return host.GetWorld(); }
    TestHost host;
};

inline nlohmann::json Node(const std::string& name, nlohmann::json components, nlohmann::json position = {0, 0, 0}) {
    return {{"name", name}, {"transform", {{"position", position}}}, {"components", std::move(components)}};
}

}  // namespace tumbla::test
