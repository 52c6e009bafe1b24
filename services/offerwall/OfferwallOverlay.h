#pragma once
// The stand-in offerwalls' task list: a full-screen canvas above every
// panel, kept across scene loads, destroyed when the wall closes.
//
//   Offerwall                       canvas (sorting order kSortingOrder), backdrop that takes every touch
//   Offerwall/titleTxt              the service's name
//   Offerwall/earnedTxt             "Earned here: N Tokens" (what this wall has credited so far)
//   Offerwall/Tasks/task<i>         one row per task: titleTxt, rewardTxt ("+37"), doBtn ("Start" / "Done")
//   Offerwall/closeBtn              leaves the wall
//
// Scripts complete the first task by path: click Offerwall/Tasks/task0/doBtn.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Handles.h"

namespace tumbla {

class World;

struct OfferwallTask {
    std::string id;
    std::string title;
    int32_t reward = 0;  // units of the wall's currency
};

struct OfferwallOverlayRow {
    std::string taskId;
    ObjectHandle button;  // doBtn
    ObjectHandle label;   // doBtn's text
};

struct OfferwallOverlayParts {
    ObjectHandle root;
    ObjectHandle earned;  // earnedTxt
    std::vector<OfferwallOverlayRow> rows;
};

class OfferwallOverlay {
public:
    static constexpr int kSortingOrder = 29000;
    static constexpr const char* kObjectName = "Offerwall";

    // Builds the wall. `onTask(i)` runs when row i's button is pressed,
    // `onClose` when the close button is.
    static OfferwallOverlayParts Build(World& world, const std::string& title, const std::string& currency,
                                       const std::vector<OfferwallTask>& tasks,
                                       std::function<void(size_t)> onTask, std::function<void()> onClose);
    // Marks the completed tasks "Done" (their buttons stop taking touches)
    // and shows the amount earned on this wall.
    static void Refresh(World& world, const OfferwallOverlayParts& parts,
                        const std::vector<std::string>& completed, int64_t earned,
                        const std::string& currency);
};

}  // namespace tumbla
