#pragma once
// Builds small scenes for the graphics tests from JSON, the way a scene file
// would give them.

#include <initializer_list>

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
    // Replaces the scene with these object trees. (A braced list of one json
    // object would otherwise bind to the json overload as that object.)
    void Load(std::initializer_list<nlohmann::json> objects) {
        nlohmann::json list = nlohmann::json::array();
        for (const nlohmann::json& o : objects) list.push_back(o);
        Load(list);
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
