#pragma once
// Object templates (prefabs), scene files and the component type registry.
//
// A template file is one JSON object tree:
//   { "name": "Coin0", "tag": "Coin", "layer": 0, "active": true,
//     "transform": { "position": [0,0,0], "rotation": [0,90,0], "scale": [1,1,1] },
//     "rect": { "anchorMin": [0,0], "anchorMax": [1,1], "pivot": [0.5,0.5],
//               "anchoredPosition": [0,0], "sizeDelta": [0,0] },       (UI objects only)
//     "components": [ { "type": "Spinner", "enabled": true, "fields": { "speed": 90 } } ],
//     "children": [ { ...same shape... } ] }
// Every key but "name" is optional. "rotation" is Euler degrees [x,y,z] or a
// quaternion [x,y,z,w]. A scene file is { "name": "Main", "objects": [ trees ] }.
//
// References between objects of one template are paths of child names,
// resolved by TemplateContext inside ReadFields: relative to the template's
// root ("" is the root itself, "Arm/Hand" a descendant); in a scene the first
// name is a root object's name ("Canvas/Panel").
//
// Component types register once at start-up (before any template is used):
//   ComponentRegistry::Register<Spinner>("Spinner");
// Unknown types in a template are logged and skipped.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace tumbla {

struct ComponentTemplate {
    std::string type;
    bool enabled = true;
    nlohmann::json fields = nlohmann::json::object();
};

struct ObjectTemplate {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    std::optional<RectTransform> rect;
    std::vector<ComponentTemplate> components;
    std::vector<ObjectTemplate> children;

    // Number of objects in this tree, root included.
    size_t CountObjects() const;
};

struct SceneTemplate {
    std::string name;
    std::vector<ObjectTemplate> objects;
};

// Passed to Component::ReadFields while a template is instantiated.
class TemplateContext {
public:
    TemplateContext(std::vector<GameObject*> instantiatedRoots, bool isScene)
        : roots(std::move(instantiatedRoots)), scene(isScene) {}
    // The object at `path` (see the file comment); nullptr and a warning when missing.
    GameObject* FindObject(std::string_view path) const;
    ObjectHandle FindHandle(std::string_view path) const;
    template <class T>
    ComponentRef<T> FindComponent(std::string_view path) const {
        GameObject* o = FindObject(path);
        return ComponentRef<T>::From(o ? o->GetComponent<T>() : nullptr);
    }

private:
    std::vector<GameObject*> roots;
    bool scene;
};

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    using Copier = std::function<std::unique_ptr<Component>(const Component&)>;

    // Registers T under `typeName`. Copyable types can also be copied by
    // World::Instantiate(object). Registering a name twice replaces it.
    template <class T>
    static void Register(std::string typeName) {
        Copier copier;
        if constexpr (std::is_copy_constructible_v<T>) {
            copier = [](const Component& c) -> std::unique_ptr<Component> {
                return std::make_unique<T>(static_cast<const T&>(c));
            };
        }
        Add(std::move(typeName), typeid(T), [] { return std::make_unique<T>(); }, std::move(copier));
    }
    // A new component of that type, or nullptr when the name is unknown.
    static std::unique_ptr<Component> Create(std::string_view typeName);
    // A copy of a registered copyable component, or nullptr.
    static std::unique_ptr<Component> Copy(const Component& original);
    static bool IsRegistered(std::string_view typeName);
    // Forgets every registration (tests).
    static void ResetForTests();

private:
    static void Add(std::string typeName, const std::type_info& type, Factory factory, Copier copier);
};

// Parsing; bad data is logged (naming `source`) and gives nullptr.
std::shared_ptr<const ObjectTemplate> ParseObjectTemplate(const nlohmann::json& json, std::string_view source);
std::shared_ptr<const SceneTemplate> ParseSceneTemplate(const nlohmann::json& json, std::string_view source);

// Resource lookup by path over the built asset folder (Paths::AssetPath()).
// Rule: resource "UIPanel/UIMainPanel" is the file
// "<assets>/UIPanel/UIMainPanel.json"; scene "Main" is the resource
// "scenes/Main". Paths are relative, '/'-separated, without "." or ".."
// parts; anything else is refused with a log line. Templates are parsed once
// and cached; every Instantiate copies the parsed tree. Main thread only.
class Resources {
public:
    // The parsed template, or nullptr with a log line when missing or bad.
    static std::shared_ptr<const ObjectTemplate> LoadTemplate(std::string_view path);
    // Raw text of "<assets>/<path>" (the path includes its extension).
    static std::optional<std::string> LoadText(std::string_view path);
    // Drops a cached template (live objects made from it are unaffected).
    static void Unload(std::string_view path);
    static void UnloadAll();
    static size_t CachedCount();
    static void ResetForTests() { UnloadAll(); }

    // The file for a resource path, or "" when the path is refused.
    static std::string FileFor(std::string_view path, std::string_view extension = ".json");
    // Reads and parses a scene file; no cache, safe on any thread.
    static std::shared_ptr<const SceneTemplate> ReadSceneFile(const std::string& file, std::string_view sceneName);
};

}  // namespace tumbla
