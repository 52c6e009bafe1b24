#pragma once
// Typed, cached access to one attribute store: the player's store
// (UserData) and the local server's store (ShadowServerData) both read and
// write their properties through this template, so the two cannot drift.
//
// `Store` describes the store:
//   using Key = ...;                          // its attribute enum
//   static constexpr int32_t kNotLoaded;      // an int cache not read yet
//   static constexpr const char* kTag;        // log source
//   static constexpr const char* kLogPrefix;  // start of the log message
//   static int32_t KeyOf(Key);                // the number saved in the file
//   static AttrDic& Dic();                    // opens the store when needed
//
// A property keeps a cache beside the store: an int cache holds kNotLoaded
// and a date cache holds 0 (year 1) until the first read. A store call
// happens before a cache is looked at, so a store that opens on first use
// resets its caches before they are read or written.
//
// Main thread only.

#include <cstdint>
#include <utility>
#include <variant>

#include "game/foundation/Log.h"
#include "game/state/AttrValue.h"

namespace tumbla {

template <class Store>
class AttrStore {
public:
    using Key = typename Store::Key;
    static constexpr int32_t kIntMarker = Store::kNotLoaded;
    static constexpr int64_t kEmptyDate = 0;

    static void Set(Key key, AttrValue value) { Store::Dic()[Store::KeyOf(key)] = std::move(value); }

    // The stored value, `defaultValue` stored first when the key is absent.
    static AttrValue& Get(Key key, AttrValue defaultValue) {
        auto& dic = Store::Dic();
        auto it = dic.find(Store::KeyOf(key));
        if (it == dic.end()) it = dic.emplace(Store::KeyOf(key), std::move(defaultValue)).first;
        return it->second;
    }

    // The stored value, or `defaultValue` without storing it.
    static AttrValue TryGet(Key key, AttrValue defaultValue) {
        const auto& dic = Store::Dic();
        auto it = dic.find(Store::KeyOf(key));
        return it == dic.end() ? defaultValue : it->second;
    }

    // The stored value of type T under `key`; `def` is stored when the key is
    // absent, holds "nothing", or holds another type (the last is bad data
    // and is logged).
    template <class T>
    static T& Typed(Key key, T def) {
        AttrValue& v = Get(key, def);
        if (std::holds_alternative<std::monostate>(v)) {
            v = std::move(def);
        } else if (!std::holds_alternative<T>(v)) {
            Log::W(Store::kTag, "{0}attribute {1} holds a value of another kind; reset to its default",
                   Store::kLogPrefix, Store::KeyOf(key));
            v = std::move(def);
        }
        return std::get<T>(v);
    }

    static int32_t LoadInt(int32_t& cache, Key key, int32_t def) {
        (void)Store::Dic();
        if (cache == kIntMarker) cache = Typed<int32_t>(key, def);
        return cache;
    }
    static void StoreInt(int32_t& cache, Key key, int32_t v) {
        (void)Store::Dic();
        cache = v;
        Set(key, v);
    }
    static int64_t LoadDate(int64_t& cache, Key key, int64_t def) {
        (void)Store::Dic();
        if (cache == kEmptyDate) cache = Typed<DateTicks>(key, DateTicks{def}).ticks;
        return cache;
    }
    static void StoreDate(int64_t& cache, Key key, int64_t v) {
        (void)Store::Dic();
        cache = v;
        Set(key, DateTicks{v});
    }
};

}  // namespace tumbla
