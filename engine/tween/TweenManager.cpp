/*
 * Owns the tween nodes in a table of reusable slots and steps the top-level ones each frame from a
 * poller placed in the current World. Register stores a node and lists its slot in `active`;
 * killing it bumps the slot's generation, so handles go stale at once while the memory stays.
 * Slots are reclaimed by Compact, which the walks run when the outermost one ends and `busy` is
 * back to 0, so callbacks may create or kill tweens mid-walk. Adding a tween to a sequence moves
 * its node out of its slot into the parent's items.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/base/EngineLog.h"
#include "engine/core/World.h"
#include "engine/tween/TweenNode.h"

namespace tumbla {

// Shared between the manager and the frame poller it leaves in a world. The
// poller holds a guard whose destructor clears `alive`, so the manager learns
// that the world (and the poller with it) is gone without being called back.
struct TweenManager::WorldLink {
    bool alive = true;
    World* world = nullptr;
    World::HookId hook = 0;
};

namespace {
template <class Link>
struct LinkGuard {
    // Shared ownership keeps the flag valid whichever side goes first, manager or world.
    std::shared_ptr<Link> link;
    explicit LinkGuard(std::shared_ptr<Link> l) : link(std::move(l)) {}
    // A copy's destructor would clear `alive` while the poller still exists.
    LinkGuard(const LinkGuard&) = delete;
    LinkGuard& operator=(const LinkGuard&) = delete;
    ~LinkGuard() { link->alive = false; }
};

void LogWarning(const std::string& line) { EngineLog::Write(LogSeverity::Warning, "[Tween] " + line); }
}  // namespace

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

TweenManager& TweenManager::Instance() {
    static TweenManager manager;
    return manager;
}

void TweenManager::ResetForTests() {
    TweenManager& m = Instance();
    if (m.link && m.link->alive && m.link->world) m.link->world->RemoveHook(m.link->hook);
    m.link.reset();
    for (uint32_t idx : m.active) {
        // MarkKilled fires no callbacks, so a reset is silent.
        if (TweenNode* node = m.slots[idx].node.get()) m.MarkKilled(*node);
        m.slots[idx].pendingFree = true;
    }
    m.needsCompact = true;
    // When called from inside a callback, the walk in progress does the compaction.
    if (m.busy == 0) m.Compact();
    m.defaultEase = Ease::OutQuad;
    m.randomState = 0x9E3779B97F4A7C15ull;
}

void TweenManager::AttachToWorld() {
    if (link && link->alive) return;
    if (link) {
        // The world these tweens lived in is gone: drop them without a word.
        for (uint32_t idx : active) {
            if (TweenNode* node = slots[idx].node.get()) MarkKilled(*node);
        }
        link.reset();
    }
    World* world = World::Current();
    // Without a world the tween is still registered but gets no poller; the next Register tries
    // again.
    if (!world) return;
    auto newLink = std::make_shared<WorldLink>();
    newLink->world = world;
    // Wrapped in a shared_ptr so the poller can be copied: `alive` is cleared when the last copy
    // dies.
    auto guard = std::make_shared<LinkGuard<WorldLink>>(newLink);
    newLink->hook = world->AddFramePoller([this, world, guard] {
        Update(world->time.deltaTime, world->time.unscaledDeltaTime);
    });
    link = std::move(newLink);
}

void TweenManager::Update(float dt, float unscaledDt) {
    ++busy;
    const size_t count = active.size();  // tweens made during the walk start next frame
    // Goes by index because callbacks can append to `active`; with `busy` raised nothing is
    // removed, so positions below `count` stay put.
    for (size_t i = 0; i < count; ++i) {
        Slot& slot = slots[active[i]];
        TweenNode* node = slot.node.get();
        if (!node || node->killed || slot.pendingFree) continue;
        StepTop(*node, node->clock == TweenTime::Real ? unscaledDt : dt);
    }
    --busy;
    if (busy == 0 && needsCompact) Compact();
}

// Paused tweens and finished ones kept without auto-kill are counted; children of a sequence are
// not.
int TweenManager::ActiveCount() const {
    int n = 0;
    for (uint32_t idx : active) {
        const Slot& s = slots[idx];
        if (s.node && !s.node->killed && !s.pendingFree) ++n;
    }
    return n;
}

// Seed 0 leaves the constant unchanged, giving the same state as ResetForTests.
void TweenManager::SeedRandom(uint32_t seed) { randomState = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(seed) * 0xBF58476D1CE4E5B9ull); }

float TweenManager::RandomUnit() {
    // xorshift64*: small, seedable, the same on every build.
    if (randomState == 0) randomState = 0x9E3779B97F4A7C15ull;
    randomState ^= randomState >> 12;
    randomState ^= randomState << 25;
    randomState ^= randomState >> 27;
    uint64_t r = randomState * 0x2545F4914F6CDD1Dull;
    // The top 24 bits fit a float exactly, so the result lies in [0, 1): the largest is 16777215 /
    // 16777216.
    return static_cast<float>(r >> 40) / static_cast<float>(1u << 24);
}

Tween TweenManager::Register(std::unique_ptr<TweenNode> node) {
    // Must run before the node is listed: if the old world is gone, this kills everything in
    // `active`, which would include the new tween.
    AttachToWorld();
    uint32_t idx;
    if (!freeSlots.empty()) {
        idx = freeSlots.back();
        freeSlots.pop_back();
    } else {
        idx = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    node->slot = idx;
    slots[idx].node = std::move(node);
    slots[idx].pendingFree = false;
    active.push_back(idx);
    return Tween(idx, slots[idx].generation);
}

Tween TweenManager::CreateTween(std::unique_ptr<TweenDriver> driver, float duration) {
    auto node = std::make_unique<TweenNode>();
    node->driver = std::move(driver);
    node->duration = std::max(0.0f, duration);
    node->ease.type = defaultEase;
    return Register(std::move(node));
}

Sequence TweenManager::CreateSequence() {
    auto node = std::make_unique<TweenNode>();
    node->isSequence = true;
    // Linear rather than defaultEase, so the children's timing is not warped by a second ease.
    node->ease.type = Ease::Linear;
    Tween t = Register(std::move(node));
    return Sequence(t.index, t.generation);
}

TweenNode* TweenManager::Resolve(uint32_t index, uint32_t generation) const {
    if (generation == 0 || index >= slots.size()) return nullptr;
    const Slot& s = slots[index];
    if (s.generation != generation || s.pendingFree || !s.node || s.node->killed) return nullptr;
    return s.node.get();
}

// Silently marks a node and its whole subtree dead without freeing anything, so code still running
// on the node can finish.
void TweenManager::MarkKilled(TweenNode& node) {
    node.killed = true;
    for (SequenceItem& item : node.items) {
        if (item.child && !item.child->killed) MarkKilled(*item.child);
    }
    // Nested nodes own no slot, and the pointer comparison keeps a node from retiring a slot that
    // now holds another one.
    if (!node.nested && node.slot < slots.size() && slots[node.slot].node.get() == &node) {
        Slot& s = slots[node.slot];
        if (!s.pendingFree) {
            s.pendingFree = true;
            // 0 is reserved for null handles, so a wrapping counter skips to 1.
            if (++s.generation == 0) s.generation = 1;
            needsCompact = true;
        }
    }
}

void TweenManager::Compact() {
    // Nodes die after the walk; destroying their callbacks happens last,
    // with the tables already consistent.
    std::vector<std::unique_ptr<TweenNode>> dead;
    std::erase_if(active, [&](uint32_t idx) {
        Slot& s = slots[idx];
        if (!s.pendingFree) return false;
        dead.push_back(std::move(s.node));
        s.pendingFree = false;
        freeSlots.push_back(idx);
        return true;
    });
    // Cleared before the nodes are destroyed, so a kill made by one of their destructors can
    // request another pass. Raising `busy` meanwhile keeps a walk started there from entering
    // Compact again.
    needsCompact = false;
    ++busy;
    dead.clear();
    --busy;
}

void TweenManager::Kill(TweenNode& node, KillMode mode) {
    if (node.killed) return;
    ++busy;
    if (mode == KillMode::Complete && !node.Endless()) Complete(node);
    // Completing may already have killed the node, through auto-kill or a callback, and OnKill
    // must not run twice. Marking comes before firing, so inside OnKill the handle is already
    // stale and another Kill does nothing.
    if (!node.killed) {
        MarkKilled(node);
        Fire(node, node.onKill);
    }
    --busy;
}

// Skips any remaining delay, starts the tween if needed, then advances by infinite time to use up
// all remaining loops. Endless tweens have no end to reach and are turned away first.
void TweenManager::Complete(TweenNode& node) {
    if (node.killed || node.complete || node.Endless()) return;
    ++busy;
    node.delayDone = true;
    if (Begin(node)) Advance(node, std::numeric_limits<float>::infinity());
    --busy;
}

void TweenManager::Restart(TweenNode& node) {
    if (node.killed) return;
    ++busy;
    // A tween that has not captured its values has nothing to rewind, so just its delay starts
    // over. `captured` and `startFired` stay set: the replay uses the first start values and
    // OnStart is not rearmed.
    if (node.captured) {
        node.loop = 0;
        node.pos = 0.0f;
        node.complete = false;
        if (node.isSequence) {
            RewindChildren(node);
            node.timelineTime = 0.0f;
            node.includeStart = true;
        } else if (!node.hasTarget || TargetAlive(node)) {
            // ApplyAt receives just the node, so loop and pos must be reset before it.
            ApplyAt(node);
        }
    }
    node.delayElapsed = 0.0f;
    node.delayDone = node.delay <= 0.0f;
    node.playing = true;
    --busy;
}

void TweenManager::ApplyFrom(TweenNode& node, ValueMode mode) {
    if (node.isSequence || !node.driver || node.captured) {
        LogWarning("From() needs a tween that has not started yet; ignored");
        return;
    }
    if (node.hasTarget && !TargetAlive(node)) return;
    node.driver->CaptureFrom(mode);
    node.captured = true;
    // Until here `duration` held a speed: a distance of 10 at 5 units per second becomes 2
    // seconds. A speed of 0 gives duration 0 instead of a division by zero.
    if (node.speedBased) node.duration = node.duration > 0.0f ? node.driver->Distance() / node.duration : 0.0f;
}

bool TweenManager::AddToSequence(TweenNode& seq, float at, Tween child, const char* op) {
    if (seq.captured) {
        LogWarning(std::string(op) + " on a sequence that has already started; ignored");
        return false;
    }
    TweenNode* node = Resolve(child.index, child.generation);
    if (!node) return false;  // a null or stale handle: nothing to add
    if (node == &seq) {
        LogWarning(std::string(op) + ": a sequence cannot contain itself; ignored");
        return false;
    }
    if (node->captured || node->startFired) {
        LogWarning(std::string(op) + ": the tween has already started; ignored");
        return false;
    }
    Slot& slot = slots[child.index];
    // Ownership leaves the slot, but the index stays in `active` until Compact, so the walks have
    // to skip empty slots.
    std::unique_ptr<TweenNode> owned = std::move(slot.node);
    slot.pendingFree = true;
    if (++slot.generation == 0) slot.generation = 1;
    needsCompact = true;

    owned->nested = true;
    owned->slot = UINT32_MAX;
    if (owned->Endless()) {
        LogWarning(std::string(op) + ": endless loops inside a sequence play once");
        owned->loops = 1;
    }
    if (owned->speedBased) {
        LogWarning(std::string(op) + ": speed-based tweens cannot be sequenced; the value is used as seconds");
        owned->speedBased = false;
    }
    // The delay moves into the start time and is then zeroed so it is not waited twice. Appending
    // a 0.3 s single-loop tween with a 0.2 s delay to a 0.5 s timeline starts it at 0.7 and
    // extends the timeline to 1.0.
    float start = std::max(0.0f, at) + owned->delay;
    owned->delay = 0.0f;
    owned->delayDone = true;
    owned->playing = true;
    seq.duration = std::max(seq.duration, start + owned->TotalDuration());
    seq.lastAddedStart = start;
    seq.items.push_back(SequenceItem{start, std::move(owned), {}});
    return true;
}

// A callback past the end lengthens the timeline: one at 2.0 on a 1.5 s sequence makes it 2.0 s.
// It also becomes the anchor for the next Join.
bool TweenManager::AddCallback(TweenNode& seq, float at, TweenCallback fn) {
    if (seq.captured) {
        LogWarning("adding a callback to a sequence that has already started; ignored");
        return false;
    }
    at = std::max(0.0f, at);
    seq.duration = std::max(seq.duration, at);
    seq.lastAddedStart = at;
    seq.items.push_back(SequenceItem{at, nullptr, std::move(fn)});
    return true;
}

int TweenManager::ForTarget(ObjectHandle target, const std::function<void(TweenNode&)>& fn) {
    int n = 0;
    ++busy;
    const size_t count = active.size();
    for (size_t i = 0; i < count; ++i) {
        Slot& s = slots[active[i]];
        TweenNode* node = s.node.get();
        if (!node || node->killed || s.pendingFree) continue;
        // The hasTarget test keeps unbound tweens from matching a default handle.
        if (node->hasTarget && node->target == target) {
            fn(*node);
            ++n;
        }
    }
    --busy;
    if (busy == 0 && needsCompact) Compact();
    return n;
}

}  // namespace tumbla

namespace tumbla {

// Same walk as ForTarget without the filter: `fn` may kill the node it is given, and tweens it
// creates are not visited.
void TweenManager::ForEachTop(const std::function<void(TweenNode&)>& fn) {
    ++busy;
    const size_t count = active.size();
    for (size_t i = 0; i < count; ++i) {
        Slot& s = slots[active[i]];
        TweenNode* node = s.node.get();
        if (!node || node->killed || s.pendingFree) continue;
        fn(*node);
    }
    --busy;
    if (busy == 0 && needsCompact) Compact();
}

}  // namespace tumbla
