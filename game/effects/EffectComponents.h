#pragma once
// Registers the effect components with the ComponentRegistry under their
// class names ("TNEffect", "TNEffectSystem", "TNTrigerEffect", ...). Call once
// at start-up, and again after ComponentRegistry::ResetForTests.

namespace tumbla {

void RegisterEffectComponents();

}  // namespace tumbla
