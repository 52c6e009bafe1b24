/*
 * Turns JSON files into shared, read-only trees that describe game objects, and maps component
 * type names to the functions that build them. A resource path is checked and made into a file
 * name, the file is parsed to JSON, and the JSON is walked recursively; a tree that fails partway
 * is dropped and the caller gets nullptr. Finished templates stay in a process-wide cache, while
 * scenes and text are read again on each call. Parsing keeps component types as plain names, so
 * the registry matters only once components are created or copied.
 */
#include "engine/core/Template.h"

#include <fstream>
#include <map>
#include <sstream>
#include <typeindex>
#include <unordered_map>

#include "engine/base/EngineLog.h"
#include "engine/base/Paths.h"

namespace tumbla {

namespace {

void LogWarning(const std::string& line) { EngineLog::Write(LogSeverity::Warning, line); }
void LogError(const std::string& line) { EngineLog::Write(LogSeverity::Error, line); }

struct RegistryEntry {
    ComponentRegistry::Factory factory;
};
// Factories are found by name but copiers by C++ type, because a copy starts from a live component
// and has no type name to go by.
struct Registry {
    std::map<std::string, RegistryEntry, std::less<>> byName;
    std::unordered_map<std::type_index, ComponentRegistry::Copier> copiers;
};
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// --- parsing ---

bool ReadVec(const nlohmann::json& j, const char* key, float* out, int n, std::string_view source) {
    // An absent key counts as success and leaves the caller's default in place; a present value of
    // the wrong shape fails, such as [1, 2] when n is 3. Callers pass the address of a vector's x,
    // so out[1] is its y. Elements are written as they are checked, so after a failure the target
    // may be half updated and the caller has to give it up.
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_array() || static_cast<int>(it->size()) != n) {
        LogError("[Template] " + std::string(source) + ": '" + key + "' needs " + std::to_string(n) + " numbers");
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!(*it)[static_cast<size_t>(i)].is_number()) {
            LogError("[Template] " + std::string(source) + ": '" + key + "' needs numbers");
            return false;
        }
        out[i] = (*it)[static_cast<size_t>(i)].get<float>();
    }
    return true;
}

// Fills out in place, so after a false return it is partly filled and must be thrown away. Each
// tree's root has depth 0 and a child one more than its parent: depth 64 is accepted and 65
// refused, which bounds the recursion.
bool ParseNode(const nlohmann::json& j, ObjectTemplate& out, std::string_view source, int depth) {
    if (depth > 64) {
        LogError("[Template] " + std::string(source) + ": tree deeper than 64 levels");
        return false;
    }
    if (!j.is_object()) {
        LogError("[Template] " + std::string(source) + ": an object entry must be a JSON object");
        return false;
    }
    auto str = [&](const char* key, std::string& dst) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_string()) {
            LogError("[Template] " + std::string(source) + ": '" + key + "' must be a string");
            return false;
        }
        dst = it->get<std::string>();
        return true;
    };
    if (!str("name", out.name) || !str("tag", out.tag)) return false;
    if (auto it = j.find("layer"); it != j.end()) {
        if (!it->is_number_integer()) {
            LogError("[Template] " + std::string(source) + ": 'layer' must be an integer");
            return false;
        }
        out.layer = it->get<int>();
    }
    if (auto it = j.find("active"); it != j.end()) {
        if (!it->is_boolean()) {
            LogError("[Template] " + std::string(source) + ": 'active' must be true or false");
            return false;
        }
        out.active = it->get<bool>();
    }
    if (auto it = j.find("transform"); it != j.end()) {
        const nlohmann::json& t = *it;
        if (!t.is_object()) {
            LogError("[Template] " + std::string(source) + ": 'transform' must be an object");
            return false;
        }
        if (!ReadVec(t, "position", &out.position.x, 3, source) || !ReadVec(t, "scale", &out.scale.x, 3, source)) {
            return false;
        }
        if (auto r = t.find("rotation"); r != t.end()) {
            // Four elements select the quaternion form. Anything else takes the Euler branch,
            // where ReadVec reports a value that is not three numbers.
            if (r->is_array() && r->size() == 4) {
                float q[4];
                if (!ReadVec(t, "rotation", q, 4, source)) return false;
                // The file stores x, y, z, w but this constructor takes w first, hence q[3] in
                // front. Normalizing brings the result to unit length: [0, 0, 0, 2] becomes the
                // identity.
                out.rotation = glm::normalize(glm::quat(q[3], q[0], q[1], q[2]));
            } else {
                glm::vec3 euler{0.0f};
                if (!ReadVec(t, "rotation", &euler.x, 3, source)) return false;
                out.rotation = glm::quat(glm::radians(euler));
            }
        }
    }
    if (auto it = j.find("rect"); it != j.end()) {
        if (!it->is_object()) {
            LogError("[Template] " + std::string(source) + ": 'rect' must be an object");
            return false;
        }
        RectTransform rect;
        if (!ReadVec(*it, "anchorMin", &rect.anchorMin.x, 2, source) ||
            !ReadVec(*it, "anchorMax", &rect.anchorMax.x, 2, source) ||
            !ReadVec(*it, "pivot", &rect.pivot.x, 2, source) ||
            !ReadVec(*it, "anchoredPosition", &rect.anchoredPosition.x, 2, source) ||
            !ReadVec(*it, "sizeDelta", &rect.sizeDelta.x, 2, source)) {
            return false;
        }
        // Set only after every key has been read; without a 'rect' entry the optional stays empty.
        out.rect = rect;
    }
    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) {
            LogError("[Template] " + std::string(source) + ": 'components' must be an array");
            return false;
        }
        for (const auto& c : *it) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                LogError("[Template] " + std::string(source) + ": a component needs a string 'type'");
                return false;
            }
            ComponentTemplate ct;
            ct.type = c["type"].get<std::string>();
            if (auto e = c.find("enabled"); e != c.end() && e->is_boolean()) ct.enabled = e->get<bool>();
            if (auto f = c.find("fields"); f != c.end()) {
                if (!f->is_object()) {
                    LogError("[Template] " + std::string(source) + ": 'fields' of " + ct.type + " must be an object");
                    return false;
                }
                // Kept as raw JSON for the component to interpret later. The type name is not
                // looked up here either, so parsing does not depend on what is registered.
                ct.fields = *f;
            }
            out.components.push_back(std::move(ct));
        }
    }
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) {
            LogError("[Template] " + std::string(source) + ": 'children' must be an array");
            return false;
        }
        out.children.reserve(it->size());
        for (const auto& c : *it) {
            // The child is created first and parsed in place. The reference from back() stays
            // valid because the recursive call grows only the child's own lists, not this one.
            out.children.emplace_back();
            if (!ParseNode(c, out.children.back(), source, depth + 1)) return false;
        }
    }
    return true;
}

std::optional<nlohmann::json> ReadJsonFile(const std::string& file, std::string_view source) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        LogWarning("[Resources] not found: " + std::string(source) + " (" + file + ")");
        return std::nullopt;
    }
    // The false argument turns off exceptions, so malformed text comes back as a discarded value
    // to test for.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        LogError("[Resources] not valid JSON: " + file);
        return std::nullopt;
    }
    return j;
}

std::map<std::string, std::shared_ptr<const ObjectTemplate>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const ObjectTemplate>, std::less<>> cache;
    return cache;
}

}  // namespace

size_t ObjectTemplate::CountObjects() const {
    size_t n = 1;
    for (const auto& c : children) n += c.CountObjects();
    return n;
}

std::shared_ptr<const ObjectTemplate> ParseObjectTemplate(const nlohmann::json& json, std::string_view source) {
    auto t = std::make_shared<ObjectTemplate>();
    if (!ParseNode(json, *t, source, 0)) return nullptr;
    return t;
}

std::shared_ptr<const SceneTemplate> ParseSceneTemplate(const nlohmann::json& json, std::string_view source) {
    if (!json.is_object() || !json.contains("objects") || !json["objects"].is_array()) {
        LogError("[Template] " + std::string(source) + ": a scene needs an 'objects' array");
        return nullptr;
    }
    auto scene = std::make_shared<SceneTemplate>();
    scene->name = json.value("name", std::string(source));
    for (const auto& o : json["objects"]) {
        // Each root starts again at depth 0, and one bad object rejects the whole scene.
        scene->objects.emplace_back();
        if (!ParseNode(o, scene->objects.back(), source, 0)) return nullptr;
    }
    return scene;
}

// --- context ---

GameObject* TemplateContext::FindObject(std::string_view path) const {
    if (roots.empty()) return nullptr;
    Transform* found = nullptr;
    if (!scene) {
        found = roots.front()->transform.Find(path);
    } else {
        // In a scene the first name picks the root and the rest is searched below it:
        // "Canvas/Panel" splits into "Canvas" and "Panel". For "Canvas" alone rest is empty, and
        // Find with an empty path returns the root itself.
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        for (GameObject* r : roots) {
            // When several roots share the name, a root that lacks the rest of the path does not
            // end the search; the first root that has it wins.
            if (r->name == first && (found = r->transform.Find(rest))) break;
        }
    }
    if (!found) {
        LogWarning("[Template] reference to a missing object: '" + std::string(path) + "'");
        return nullptr;
    }
    return &found->Owner();
}

ObjectHandle TemplateContext::FindHandle(std::string_view path) const {
    GameObject* o = FindObject(path);
    return o ? o->Handle() : ObjectHandle{};
}

// --- registry ---

void ComponentRegistry::Add(std::string typeName, const std::type_info& type, Factory factory, Copier copier) {
    Registry& r = TheRegistry();
    r.byName[std::move(typeName)] = RegistryEntry{std::move(factory)};
    // Types that cannot be copied arrive with an empty copier and get no entry, which Copy later
    // reports as nullptr. Two names for one type share a single copier.
    if (copier) r.copiers[std::type_index(type)] = std::move(copier);
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
    Registry& r = TheRegistry();
    auto it = r.byName.find(typeName);
    return it == r.byName.end() ? nullptr : it->second.factory();
}

std::unique_ptr<Component> ComponentRegistry::Copy(const Component& original) {
    Registry& r = TheRegistry();
    // The lookup needs the exact type, because the stored copier casts to it without a check. A
    // class derived from a registered one finds nothing here unless registered itself, so it is
    // not cut down to its base.
    auto it = r.copiers.find(std::type_index(typeid(original)));
    return it == r.copiers.end() ? nullptr : it->second(original);
}

bool ComponentRegistry::IsRegistered(std::string_view typeName) {
    return TheRegistry().byName.find(typeName) != TheRegistry().byName.end();
}

void ComponentRegistry::ResetForTests() {
    TheRegistry().byName.clear();
    TheRegistry().copiers.clear();
}

// --- resources ---

std::string Resources::FileFor(std::string_view path, std::string_view extension) {
    bool bad = path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
               path.find('\0') != std::string_view::npos;
    std::string_view rest = path;
    while (!bad && !rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        // Whole parts are compared, so "a/../b" and "a//b" are refused while "a..b" passes.
        if (part.empty() || part == "." || part == "..") bad = true;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    if (bad) {
        LogWarning("[Resources] refused resource path '" + std::string(path) + "'");
        return {};
    }
    std::string base = Paths::AssetPath();
    if (base.empty()) return {};
    // Joined without a separator, so AssetPath has to end with one.
    return base + std::string(path) + std::string(extension);
}

std::shared_ptr<const ObjectTemplate> Resources::LoadTemplate(std::string_view path) {
    auto& cache = Cache();
    // Looking in the cache before checking the path is enough, since a path gets in only after
    // FileFor accepted it and its file parsed.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::string file = FileFor(path);
    if (file.empty()) return nullptr;
    std::optional<nlohmann::json> json = ReadJsonFile(file, path);
    if (!json) return nullptr;  // misses are not cached: the file may appear later (tools, tests)
    auto t = ParseObjectTemplate(*json, path);
    if (t) cache.emplace(std::string(path), t);
    return t;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    std::string file = FileFor(path, "");
    if (file.empty()) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        LogWarning("[Resources] not found: " + std::string(path));
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Resources::Unload(std::string_view path) {
    auto& cache = Cache();
    // Erasing by iterator avoids building a std::string key from the view. Holders of the shared
    // pointer keep their tree alive after this.
    if (auto it = cache.find(path); it != cache.end()) cache.erase(it);
}

void Resources::UnloadAll() { Cache().clear(); }

size_t Resources::CachedCount() { return Cache().size(); }

std::shared_ptr<const SceneTemplate> Resources::ReadSceneFile(const std::string& file, std::string_view sceneName) {
    // Callers can pass on the empty name FileFor gives for a refused path.
    if (file.empty()) return nullptr;
    std::optional<nlohmann::json> json = ReadJsonFile(file, sceneName);
    if (!json) return nullptr;
    return ParseSceneTemplate(*json, sceneName);
}

}  // namespace tumbla
