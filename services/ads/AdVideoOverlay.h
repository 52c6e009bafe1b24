#pragma once
// The stand-in networks' full-screen "video": built from UI widgets on a
// canvas above every panel, kept across scene loads, destroyed at its close.
//
//   AdVideo                  canvas (sorting order kSortingOrder), black backdrop that takes every touch
//   AdVideo/Video            the "picture": the network's name and a light sweeping across
//   AdVideo/countdownTxt     "Reward in 12 s", then "Reward earned - close the video"
//   AdVideo/Progress/Fill    how much of the video has played
//   AdVideo/closeBtn         closes the video (early: the reward is skipped)
//
// Scripts press the close button by path: click AdVideo/closeBtn.

#include <functional>
#include <string>

#include "engine/core/Handles.h"

namespace tumbla {

class World;

struct AdVideoOverlayParts {
    ObjectHandle root;
    ObjectHandle countdown;  // its UiText
    ObjectHandle fill;       // its rect's right anchor is the progress
    ObjectHandle sweep;      // moved across the picture
    ObjectHandle hint;       // the skip warning, hidden once the reward is earned
};

class AdVideoOverlay {
public:
    static constexpr int kSortingOrder = 30000;

    // Builds the overlay; `onClose` runs when the close button is pressed.
    static AdVideoOverlayParts Build(World& world, const std::string& networkName, std::function<void()> onClose);
    // `played` seconds of `total`; the reward is earned once played >= total.
    static void Update(World& world, const AdVideoOverlayParts& parts, double played, double total);
};

}  // namespace tumbla
