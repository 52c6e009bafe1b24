// Contact routines for flat cylinders (coins and tokens).

#include "engine/physics/PhysicsWorldImpl.h"

namespace tumbla {

void RegisterCoinContacts(PhysicsWorld::Impl&) {}

}  // namespace tumbla
