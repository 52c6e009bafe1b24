#pragma once
// Owns every tween and steps them once per frame.
//
// One manager per process (Instance()). The first tween made while a World
// is current hooks the manager into that world as a frame poller, so tweens
// advance in step 2 of World::Frame (after the main-thread queue, before
// Start/Update) by the frame's deltaTime (game time) or unscaledDeltaTime
// (real time). TestHost frames therefore drive tweens exactly. When that
// world is destroyed the hook goes with it; the next tween made under a new
// world drops the old world's tweens silently and hooks into the new one.
// A tween made during a frame takes its first step in the next frame.
//
// The walk is safe against callbacks: tweens made during it wait for the
// next frame, killed ones are only marked (handles go stale at once) and
// their memory is released after the walk.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace tumbla {

class World;
class TweenDriver;

class TweenManager {
public:
    static TweenManager& Instance();

    // Steps every top-level tween: game-time ones by `dt`, real-time ones by
    // `unscaledDt`. Called by the world hook; benchmarks and tools may call it
    // directly when no world runs.
    void Update(float dt, float unscaledDt);

    // Live top-level tweens and sequences (nested ones are not counted).
    int ActiveCount() const;
    // The ease given to new tweens (OutQuad unless changed); sequences start Linear.
    Ease defaultEase = Ease::OutQuad;
    // Seeds the random source of the shake tweens.
    void SeedRandom(uint32_t seed);
    float RandomUnit();  // [0, 1)

    // Kills everything without callbacks and unhooks from the world.
    static void ResetForTests();

    // --- used by the handles and factories ---
    Tween CreateTween(std::unique_ptr<TweenDriver> driver, float duration);
    Sequence CreateSequence();
    TweenNode* Resolve(uint32_t index, uint32_t generation) const;
    void Kill(TweenNode& node, KillMode mode);
    void Complete(TweenNode& node);
    void Restart(TweenNode& node);
    void ApplyFrom(TweenNode& node, ValueMode mode);
    bool AddToSequence(TweenNode& sequence, float at, Tween child, const char* op);
    bool AddCallback(TweenNode& sequence, float at, TweenCallback fn);
    int ForTarget(ObjectHandle target, const std::function<void(TweenNode&)>& fn);
    int KillTarget(ObjectHandle target, KillMode mode);
    // Live top-level nodes; safe against `fn` killing or creating tweens.
    void ForEachTop(const std::function<void(TweenNode&)>& fn);

    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

private:
    struct Slot {
        std::unique_ptr<TweenNode> node;
        uint32_t generation = 1;
        bool pendingFree = false;
    };
    struct WorldLink;

    TweenManager();
    ~TweenManager();
    Tween Register(std::unique_ptr<TweenNode> node);
    void AttachToWorld();
    void ReleaseSlot(uint32_t index);
    void Compact();

    // TweenPlayback.cpp: stepping and seeking.
    void StepTop(TweenNode& node, float dt);
    bool Begin(TweenNode& node);
    void Advance(TweenNode& node, float dt);
    void Seek(TweenNode& node, float local);
    void ApplyAt(TweenNode& node);
    void MoveTimeline(TweenNode& seq, float from, float to);
    void RewindChildren(TweenNode& seq);
    void Finish(TweenNode& node);
    bool TargetAlive(const TweenNode& node) const;
    void Fire(TweenNode& node, const TweenCallback& fn);
    void MarkKilled(TweenNode& node);
    int KillNested(TweenNode& seq, ObjectHandle target, KillMode mode);

    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> active;  // slot indices of top-level tweens, creation order
    int busy = 0;                  // > 0 while walking or inside callbacks
    bool needsCompact = false;
    std::shared_ptr<WorldLink> link;
    uint64_t randomState = 0x9E3779B97F4A7C15ull;
};

}  // namespace tumbla
