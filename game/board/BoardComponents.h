#pragma once
// Registers the board's component types with the ComponentRegistry under
// their class names ("TNGameSystem", "ItemCreatArea", "DropWiget",
// "CheckWall", "CheckZone", "Pusher", "WaterFall", "Pin", "DestoryWall",
// "FllowMove", "CameraAdjust", "StateAnimator"), together with the physics
// components they need. Call once at start-up, before "Main" loads.

namespace tumbla {
void RegisterBoardComponents();
}
