// Stepping, seeking and sequence timelines (the TweenManager's walk).
//
// Position model: a node is in loop `loop` at `pos` seconds (0..duration).
// Top-level nodes only move forward (Advance); nodes nested in a sequence
// are moved to a local time by their parent (Seek), forward or back.
// Every callback may kill anything: after each Fire the code checks the
// node's `killed` flag and stops; memory stays until the manager compacts.

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenNode.h"

namespace tumbla {

namespace {
// Endless loops shorter than a frame could spin; past this many loop ends
// in one step the rest of the step is folded into the current loop.
constexpr int kMaxLoopsPerStep = 1000;
}  // namespace

// An object counts as gone once its destruction is requested, even while its handle still
// resolves.
bool TweenManager::TargetAlive(const TweenNode& node) const {
    GameObject* obj = node.target.Get();
    if (!obj || obj->IsDestroyRequested()) return false;
    return node.targetComponent == 0 || obj->FindComponentById(node.targetComponent) != nullptr;
}

// Does nothing for an empty callback or a killed node, so callers can fire several in a row
// without checking between them. `busy` stays raised during the call, which keeps KillTarget from
// compacting under code that still uses the nodes.
void TweenManager::Fire(TweenNode& node, const TweenCallback& fn) {
    if (!fn || node.killed) return;
    ++busy;
    TweenCallback call = fn;  // the callback may replace or kill its own slot
    call();
    --busy;
}

void TweenManager::StepTop(TweenNode& node, float dt) {
    if (!node.playing || node.complete) return;
    if (node.hasTarget && !TargetAlive(node)) {
        MarkKilled(node);  // silently: the object is gone, nothing of it may be touched
        return;
    }
    dt *= node.timeScale;
    if (!node.delayDone) {
        node.delayElapsed += dt;
        if (node.delayElapsed < node.delay) return;
        node.delayDone = true;
        // Only the time beyond the delay goes to the tween: with a delay of 0.5, 0.4 elapsed and a
        // step of 0.2, it starts 0.1 s in.
        dt = node.delayElapsed - node.delay;
    }
    if (!Begin(node)) return;
    Advance(node, dt);
}

bool TweenManager::Begin(TweenNode& node) {
    if (!node.captured) {
        node.captured = true;
        if (node.isSequence) {
            std::stable_sort(node.items.begin(), node.items.end(),
                             [](const SequenceItem& a, const SequenceItem& b) { return a.start < b.start; });
        } else if (node.driver) {
            node.driver->Capture(node.valueMode);
            if (node.speedBased) {
                // Until now `duration` held a speed. The distance is known only after Capture, so
                // the order matters: 10 units at speed 5 become 2 seconds, and a speed of zero or
                // less makes the tween instant.
                float speed = node.duration;
                node.duration = speed > 0.0f ? node.driver->Distance() / speed : 0.0f;
            }
        }
    }
    if (!node.startFired) {
        node.startFired = true;
        Fire(node, node.onStart);
    }
    return !node.killed;
}

void TweenManager::ApplyAt(TweenNode& node) {
    const float d = node.duration;
    float t = d > 0.0f ? node.pos / d : 1.0f;
    // Odd loops run backwards by mirroring time before the ease: a quarter into loop 1, t is 0.75.
    // With zero duration t starts as 1, so an instant tween of two Yoyo loops ends at t = 0.
    if (node.loopType == LoopType::Yoyo && node.loop % 2 == 1) t = 1.0f - t;
    const float progress = EvaluateEase(node.ease, t);
    if (!node.isSequence) {
        if (node.driver) node.driver->Apply(progress, node.loopType == LoopType::Incremental ? node.loop : 0);
        return;
    }
    const float to = std::clamp(d * progress, 0.0f, d);
    const float from = node.timelineTime;
    node.timelineTime = to;
    MoveTimeline(node, from, to);
}

void TweenManager::Finish(TweenNode& node) {
    node.complete = true;
    Fire(node, node.onUpdate);
    Fire(node, node.onStepComplete);
    Fire(node, node.onComplete);
    if (node.killed || node.nested || !node.autoKill) return;
    MarkKilled(node);
    Fire(node, node.onKill);
}

void TweenManager::Advance(TweenNode& node, float dt) {
    if (node.complete || node.killed) return;
    const float d = node.duration;
    if (d <= 0.0f) {
        // Instant loops: a finite tween ends now, an endless one does one loop per step.
        if (!node.Endless()) {
            node.loop = node.loops - 1;
            node.pos = 0.0f;
            ApplyAt(node);
            if (!node.killed) Finish(node);
            return;
        }
        ApplyAt(node);
        Fire(node, node.onStepComplete);
        if (node.killed) return;
        ++node.loop;
        Fire(node, node.onUpdate);
        return;
    }
    float remaining = std::max(0.0f, dt);
    int loopEnds = 0;
    while (true) {
        // Landing exactly on the end counts as a loop end. With d = 1, pos = 0.8 and 0.5
        // remaining, the end value is applied, 0.2 is used up and the next loop goes on to 0.3.
        const float toEnd = d - node.pos;
        if (remaining < toEnd) {
            node.pos += remaining;
            ApplyAt(node);
            break;
        }
        node.pos = d;
        ApplyAt(node);
        if (node.killed) return;
        if (!node.Endless() && node.loop + 1 >= node.loops) {
            Finish(node);
            return;
        }
        Fire(node, node.onStepComplete);
        if (node.killed) return;
        remaining -= toEnd;
        ++node.loop;
        node.pos = 0.0f;
        // A Yoyo sequence plays back from where it stands, but the other types jump to time zero,
        // so started children return to their starts and callbacks at zero can fire again.
        if (node.isSequence && node.loopType != LoopType::Yoyo) {
            RewindChildren(node);
            node.timelineTime = 0.0f;
            node.includeStart = true;
            if (node.killed) return;
        }
        // Seek passes infinity to run to the end; fmod of that would give NaN, so it is left
        // alone. A finite rest of 7.25 with d = 0.5 shrinks to 0.25.
        if (++loopEnds >= kMaxLoopsPerStep && std::isfinite(remaining)) remaining = std::fmod(remaining, d);
    }
    if (!node.killed) Fire(node, node.onUpdate);
}

void TweenManager::Seek(TweenNode& node, float local) {
    if (node.killed) return;
    if (node.hasTarget && !TargetAlive(node)) {
        MarkKilled(node);
        return;
    }
    // Taken before Begin, which sets the flag: a node reached for the first time at local time 0
    // must still be applied once, though it has not moved.
    const bool fresh = !node.startFired;
    if (!Begin(node)) return;
    const float total = node.TotalDuration();
    local = std::clamp(local, 0.0f, total);
    const float current = node.complete ? total : static_cast<float>(node.loop) * node.duration + node.pos;
    if (local >= total && !node.complete) {
        Advance(node, std::numeric_limits<float>::infinity());
    } else if (local > current || fresh) {
        Advance(node, local - current);
    } else if (local < current) {
        node.complete = false;
        const float d = node.duration;
        if (d > 0.0f) {
            // Going back recomputes the position outright: local = 2.5 with d = 1 and 3 loops
            // gives loop 2, pos 0.5.
            node.loop = std::min(static_cast<int>(local / d), node.loops - 1);
            node.pos = std::min(local - static_cast<float>(node.loop) * d, d);
        } else {
            node.loop = 0;
            node.pos = 0.0f;
        }
        ApplyAt(node);
        Fire(node, node.onUpdate);
    }
}

void TweenManager::MoveTimeline(TweenNode& seq, float from, float to) {
    if (to >= from) {
        const bool includeStart = seq.includeStart;
        seq.includeStart = false;
        for (size_t i = 0; i < seq.items.size(); ++i) {
            SequenceItem& item = seq.items[i];
            if (!item.child) {
                // The range excludes `from` and includes `to`, so a callback at 1.0 fires on the
                // move 0.5 to 1.0 and not again on 1.0 to 1.5. `includeStart` lets one at the very
                // start fire too.
                if ((item.start > from && item.start <= to) || (includeStart && item.start == from)) {
                    Fire(seq, item.callback);
                    if (seq.killed) return;
                }
                continue;
            }
            TweenNode& child = *item.child;
            if (child.killed || to < item.start) continue;
            const float end = item.start + child.TotalDuration();
            // Passed children are skipped, but one ending within this step is still sought, so it
            // gets its end value: for a child from 1 to 2, a move from 1.9 to 2.4 seeks 1.4, which
            // Seek clamps to 1.
            if (from > end || (from == end && child.complete)) continue;
            Seek(child, to - item.start);
            if (seq.killed) return;
        }
        return;
    }
    // Backwards, items go latest first and the range is mirrored: `to` counts, `from` does not.
    // Seek clamps negative local times to 0, so children left behind return to their start.
    for (size_t i = seq.items.size(); i-- > 0;) {
        SequenceItem& item = seq.items[i];
        if (!item.child) {
            if (item.start >= to && item.start < from) {
                Fire(seq, item.callback);
                if (seq.killed) return;
            }
            continue;
        }
        TweenNode& child = *item.child;
        if (child.killed || !child.startFired || from < item.start) continue;
        const float end = item.start + child.TotalDuration();
        if (to > end) continue;
        Seek(child, to - item.start);
        if (seq.killed) return;
    }
}

void TweenManager::RewindChildren(TweenNode& seq) {
    // Latest first, so where children share a value the earliest one's start wins.
    for (size_t i = seq.items.size(); i-- > 0;) {
        SequenceItem& item = seq.items[i];
        if (!item.child || item.child->killed || !item.child->startFired) continue;
        Seek(*item.child, 0.0f);
        if (seq.killed) return;
    }
}

int TweenManager::KillNested(TweenNode& seq, ObjectHandle target, KillMode mode) {
    int n = 0;
    for (SequenceItem& item : seq.items) {
        if (!item.child || item.child->killed) continue;
        TweenNode& child = *item.child;
        if (child.hasTarget && child.target == target) {
            // Completing must come before MarkKilled, because Seek ignores killed nodes. The dead
            // child keeps its place in `items`, and MoveTimeline skips it.
            if (mode == KillMode::Complete && TargetAlive(child)) Seek(child, child.TotalDuration());
            MarkKilled(child);
            ++n;
        } else if (child.isSequence) {
            n += KillNested(child, target, mode);
        }
        if (seq.killed) break;
    }
    return n;
}

int TweenManager::KillTarget(ObjectHandle target, KillMode mode) {
    int n = 0;
    ++busy;
    // The count is fixed first, so tweens that callbacks append during the walk are not visited.
    const size_t count = active.size();
    for (size_t i = 0; i < count; ++i) {
        Slot& s = slots[active[i]];
        TweenNode* node = s.node.get();
        if (!node || node->killed || s.pendingFree) continue;
        if (node->hasTarget && node->target == target) {
            Kill(*node, mode);
            ++n;
        } else if (node->isSequence) {
            n += KillNested(*node, target, mode);
        }
    }
    --busy;
    if (busy == 0 && needsCompact) Compact();
    return n;
}

}  // namespace tumbla
