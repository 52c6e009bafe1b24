/*
 * Keeps one map from type name to entry behind the templates in the header. Add serves
 * registration and refuses a taken key, while Store serves the fallback in Get and overwrites.
 * LoadComponentResource builds a component from a template when Get finds no entry.
 */
#include "game/core/DataHub.h"

#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "game/foundation/Log.h"

namespace tumbla {

// A function-local static is built on first use, so the map exists even for a call made during
// static initialization.
std::map<std::string, DataHub::Entry>& DataHub::Dic() {
    static std::map<std::string, Entry> dic;
    return dic;
}

std::string DataHub::ResourcePath(const std::string& key) {
    return "AssetsRes/" + key;
}

bool DataHub::Add(const std::string& key, Entry entry) {
    auto [it, added] = Dic().emplace(key, std::move(entry));
    (void)it;
    if (!added) return Refused(key, "an item with the same key has already been added");
    return true;
}

const DataHub::Entry* DataHub::Find(const std::string& key) {
    auto it = Dic().find(key);
    return it == Dic().end() ? nullptr : &it->second;
}

const DataHub::Entry& DataHub::Store(const std::string& key, Entry entry) {
    // Returning a reference is sound because std::map does not move its elements on later
    // insertions; it holds until the entry is erased.
    return Dic().insert_or_assign(key, std::move(entry)).first->second;
}

bool DataHub::Contains(const std::string& key) {
    return Dic().count(key) != 0;
}

bool DataHub::Refused(const std::string& key, const char* why) {
    Log::E(TypeOf<DataHub>(), "Register {0}: {1}", key, why);
    return false;
}

void DataHub::WrongType(const std::string& key) {
    Log::E(TypeOf<DataHub>(), "Get {0}: the entry holds another type", key);
}

// Gives nullptr when the file, the world, the template or the matching component is absent. Get
// stores that result too, so a resource that appears later is not picked up.
Component* DataHub::LoadComponentResource(const std::string& key, const std::type_info& type) {
    const std::string path = ResourcePath(key);
    const std::string file = Resources::FileFor(path);
    std::error_code ec;
    // Checked first: a missing resource is the normal answer here, not an error.
    if (file.empty() || !std::filesystem::exists(file, ec)) return nullptr;
    World* world = World::Current();
    auto tmpl = Resources::LoadTemplate(path);
    if (!world || !tmpl) return nullptr;
    GameObject* obj = world->Instantiate(tmpl);
    if (!obj) return nullptr;
    world->DontDestroyOnLoad(*obj);
    std::vector<Component*> found;
    obj->GetComponents<Component>(found);
    for (Component* c : found) {
        // The match is on the exact dynamic type: a component of a derived class is not accepted.
        if (typeid(*c) == type) return c;
    }
    Log::W(TypeOf<DataHub>(), "resource {0} carries no {1}", path, key);
    // The instance was already marked to survive scene loads, so without this it would stay in the
    // world unused.
    world->Destroy(*obj);
    return nullptr;
}

void DataHub::ResetForTests() {
    Dic().clear();
}

}  // namespace tumbla
