#pragma once
// List helpers the game calls and the standard library lacks.
//
// GetRandomItem: an absent or empty list gives a default-made item, a list
// of one gives that item, otherwise an item at a uniform random index drawn
// from the engine's shared seeded random source (so a seeded run replays).

#include <vector>

#include "engine/base/Random.h"

namespace tumbla {

class ListExtension {
public:
    template <class T>
    static T GetRandomItem(const std::vector<T>& list) {
        if (list.empty()) return T{};
        if (list.size() == 1) return list.front();
        return list[static_cast<size_t>(EngineRandom::Range(0, static_cast<int>(list.size())))];
    }

    template <class T>
    static T GetRandomItem(const std::vector<T>* list) {
        return list ? GetRandomItem(*list) : T{};
    }
};

}  // namespace tumbla
