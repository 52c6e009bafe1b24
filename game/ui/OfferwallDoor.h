#pragma once
// What the panels need from the offerwalls (game/ads), which they do not
// include. Installed by OfferwallStartup::Install; the defaults answer "no"
// and add nothing.
//
// - ShouldShowOfferwall: the offerwall gate (the board's out-of-energy
//   choice and the refill panels ask it).
// - FillList: puts the offerwall list (two walls, each button disabled with
//   a spinner until its content is ready) under `parent`; the callbacks run
//   when the player picks the first or the second wall, before it opens
//   (a hosting panel closes itself there). The list's root, or nullptr.

#include <functional>

#include "engine/base/Door.h"

namespace tumbla {

class GameObject;

class OfferwallDoor : public Door<OfferwallDoor> {
public:
    virtual bool ShouldShowOfferwall() { return false; }
    virtual GameObject* FillList(GameObject& /*parent*/, std::function<void()> /*onFirstWall*/,
                                 std::function<void()> /*onSecondWall*/) {
        return nullptr;
    }
};

}  // namespace tumbla
