/*
 * Enters the board's component classes in ComponentRegistry, each under a string name.
 */
#include "game/board/BoardComponents.h"

#include "engine/core/Template.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/board/BoardParts.h"
#include "game/board/CheckWall.h"
#include "game/board/CheckZone.h"
#include "game/board/DropWiget.h"
#include "game/board/ItemCreatArea.h"
#include "game/board/Pusher.h"
#include "game/board/TNGameSystem.h"
#include "game/board/WaterFall.h"

namespace tumbla {

// Call this before anything looks these components up by name in the registry.
void RegisterBoardComponents() {
    // The physics components are registered here too, so one call covers both sets.
    RegisterPhysicsComponents();
    ComponentRegistry::Register<TNGameSystem>("TNGameSystem");
    ComponentRegistry::Register<ItemCreatArea>("ItemCreatArea");
    ComponentRegistry::Register<DropWiget>("DropWiget");
    ComponentRegistry::Register<CheckWall>("CheckWall");
    ComponentRegistry::Register<CheckZone>("CheckZone");
    ComponentRegistry::Register<Pusher>("Pusher");
    ComponentRegistry::Register<WaterFall>("WaterFall");
    ComponentRegistry::Register<Pin>("Pin");
    // The string is the key, so its spelling must match the data that names it, as with
    // "FllowMove" below; renaming a class must not change it.
    ComponentRegistry::Register<DestoryWall>("DestoryWall");
    ComponentRegistry::Register<FllowMove>("FllowMove");
    ComponentRegistry::Register<CameraAdjust>("CameraAdjust");
    ComponentRegistry::Register<BoardPhysics>("BoardPhysics");
    ComponentRegistry::Register<StateAnimator>("StateAnimator");
}

}  // namespace tumbla
