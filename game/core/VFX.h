#pragma once
// Names of the pooled effect resources.

namespace tumbla {

struct VFX {
    static constexpr const char* SLOTS_SMALL = "firework_small";
    static constexpr const char* SLOTS_BIG = "firework_big";
};

}  // namespace tumbla
