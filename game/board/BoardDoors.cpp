/*
 * A door added to the header needs its own line here, or its installed owner survives the reset.
 */
#include "game/board/BoardDoors.h"

namespace tumbla {

void ResetBoardDoorsForTests() {
    BoardPanelsDoor::Reset();
    BoardCycleDoor::Reset();
    BoardBonusDoor::Reset();
    BoardBoostsDoor::Reset();
    BoardScreenDoor::Reset();
    BoardSoundDoor::Reset();
    BoardDeviceDoor::Reset();
    BoardServerDoor::Reset();
}

}  // namespace tumbla
