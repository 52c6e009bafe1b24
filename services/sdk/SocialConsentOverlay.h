#pragma once
// The social login stand-in's consent question in a window: a small box on
// a canvas above every panel, kept across scene loads, destroyed when
// answered.
//
//   SocialConsent                 canvas (sorting order kSortingOrder), dim backdrop that takes every touch
//   SocialConsent/Box/titleTxt    "Log in with Facebook"
//   SocialConsent/Box/infoTxt     who logs in and what the game may read
//   SocialConsent/Box/allowBtn    logs in
//   SocialConsent/Box/denyBtn     cancels
//
// Scripts answer by path: click SocialConsent/Box/allowBtn.

#include <functional>
#include <string>

#include "engine/core/Handles.h"

namespace tumbla {

class World;

class SocialConsentOverlay {
public:
    static constexpr int kSortingOrder = 30100;
    static constexpr const char* kRootName = "SocialConsent";

    // Builds the box; `answer` runs once, with the button pressed, after the
    // box is gone. A second question while one is open answers the first as
    // cancelled.
    static ObjectHandle Show(World& world, const std::string& profileName, std::function<void(bool allowed)> answer);
};

}  // namespace tumbla
