#pragma once
// The registry of the game's singleton components (and of data resources)
// by type name: "GameManager", "PanelManager", "SoundManager", ...
//
//   DataHub::Register<PanelManager>(this);        // in the component's Awake
//   PanelManager* panels = DataHub::Get<PanelManager>();
//
// Get<T>(order) looks up the simple type name, followed by the decimal
// `order` unless it is kNoOrder. A missing key falls back to the resource
// "AssetsRes/<key>" (see ResourceFor below); whatever that gives - possibly
// nothing - is stored under the key, so the lookup happens once and a later
// Register of that key fails as a duplicate. Components are held by
// generation-checked reference: a destroyed component reads as nothing.
// Entries live until the process ends (ResetForTests drops them). Main
// thread only.

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handles.h"
#include "engine/framework/TypeName.h"

namespace tumbla {

class DataHub {
public:
    static constexpr int32_t kNoOrder = INT32_MIN;

    // Adds `obj` under T's simple name. False, with an error line, when the
    // name is taken (the first entry stays) or `obj` is nothing.
    template <class T>
    static bool Register(T* obj) {
        static_assert(std::is_base_of_v<Component, T>, "DataHub::Register takes components; use RegisterObject for data");
        if (!obj) return Refused(KeyOf<T>(kNoOrder), "nothing to register");
        Entry e;
        e.type = typeid(T);
        e.component = ComponentRef<Component>::From(obj);
        return Add(KeyOf<T>(kNoOrder), std::move(e));
    }
    // Adds a plain data object under T's simple name (plus `order`).
    template <class T>
    static bool RegisterObject(std::shared_ptr<T> obj, int32_t order = kNoOrder) {
        if (!obj) return Refused(KeyOf<T>(order), "nothing to register");
        Entry e;
        e.type = typeid(T);
        e.object = std::move(obj);
        return Add(KeyOf<T>(order), std::move(e));
    }

    // The registered T, or the one from the resource fallback, or nullptr.
    // An entry of another type is a programming error: logged, nullptr.
    template <class T>
    static T* Get(int32_t order = kNoOrder) {
        const std::string key = KeyOf<T>(order);
        const Entry* e = Find(key);
        if (!e) {
            Entry loaded;
            loaded.type = typeid(T);
            if constexpr (std::is_base_of_v<Component, T>) {
                loaded.component = ComponentRef<Component>::From(LoadComponentResource(key, typeid(T)));
            } else {
                loaded.object = ResourceFor<T>::Load(ResourcePath(key));
            }
            e = &Store(key, std::move(loaded));
        }
        if (e->type != typeid(T)) {
            WrongType(key);
            return nullptr;
        }
        if constexpr (std::is_base_of_v<Component, T>) {
            return static_cast<T*>(e->component.Get());
        } else {
            return static_cast<T*>(e->object.get());
        }
    }

    static bool Contains(const std::string& key);
    static void ResetForTests();

    // How a data type T is read from its resource path; specialise it for
    // data assets. The default finds nothing.
    template <class T>
    struct ResourceFor {
        static std::shared_ptr<T> Load(const std::string& /*path*/) { return nullptr; }
    };

    // "AssetsRes/" + key.
    static std::string ResourcePath(const std::string& key);

private:
    struct Entry {
        std::type_index type = typeid(void);
        ComponentRef<Component> component;
        std::shared_ptr<void> object;
    };
    template <class T>
    static std::string KeyOf(int32_t order) {
        std::string key = ShortTypeName<T>();
        if (order != kNoOrder) key += std::to_string(order);
        return key;
    }
    static bool Add(const std::string& key, Entry entry);
    static const Entry* Find(const std::string& key);
    static const Entry& Store(const std::string& key, Entry entry);
    static bool Refused(const std::string& key, const char* why);
    static void WrongType(const std::string& key);
    // A component type's resource is an object template: when
    // "AssetsRes/<key>" exists it is instantiated once in the current world,
    // kept across scene loads, and its component of that type is the entry.
    static Component* LoadComponentResource(const std::string& key, const std::type_info& type);
    static std::map<std::string, Entry>& Dic();
};

}  // namespace tumbla
