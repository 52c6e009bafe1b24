/*
 * Supplies a component that turns engine callbacks into text entries, so that a test can compare
 * their order with an expected list. The entries go into a journal the test owns, and several
 * recorders can share one because each puts its own name in front.
 */
#pragma once
// Components that write their lifecycle calls into a shared journal.

#include <string>
#include <vector>

#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace tumbla::test {

using Journal = std::vector<std::string>;

class Recorder : public Component {
public:
    Recorder() = default;
    Recorder(Journal* out, std::string label) : journal(out), name(std::move(label)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        // Counted even when not logged, so per-frame entries stay out of journals that check only
        // lifecycle order.
        ++updates;
        if (logUpdates) Note("Update");
    }
    void FixedUpdate() override { ++fixedUpdates; }
    void LateUpdate() override {
        if (logUpdates) Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Note("Quit"); }

    Journal* journal = nullptr;
    std::string name;
    bool logUpdates = false;
    int updates = 0;
    int fixedUpdates = 0;

private:
    void Note(const char* what) {
        if (journal) journal->push_back(name + "." + what);
    }
};

}  // namespace tumbla::test
