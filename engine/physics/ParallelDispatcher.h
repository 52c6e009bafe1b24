#pragma once
// Private to engine/physics: a collision dispatcher that runs the narrow
// phase (each touching pair's contact routine) on the step's helper threads
// and leaves the world exactly as the one-thread dispatcher would.
//
// What could differ between runs is the order of the dispatcher's manifold
// list: the solver walks it (after BottomUpSolver's stable sort by height,
// ties keep that order) and so does the island builder. One thread appends
// a pair's new manifold the moment the pair makes it. Here each new or
// released manifold is noted with its pair's index in the pair list and its
// place among that pair's notes; after the pass the notes are applied to the
// list in that order, which is the order one thread would have made them in.
// Each pair's own work reads only its two bodies and writes only its own
// algorithm and manifolds, so its result does not depend on the thread.
//
// Pairs of two compound shapes (and any non-convex shape) stay on the
// calling thread: Bullet's compound-compound routine writes to its profiler,
// which this build of Bullet does not guard.

#include <btBulletDynamicsCommon.h>

#include <mutex>
#include <vector>

namespace tumbla {

class StepWorkers;

class ParallelDispatcher : public btCollisionDispatcher {
public:
    ParallelDispatcher(btCollisionConfiguration* config, StepWorkers& workers);

    void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override;
    btPersistentManifold* getNewManifold(const btCollisionObject* body0, const btCollisionObject* body1) override;
    void releaseManifold(btPersistentManifold* manifold) override;
    void* allocateCollisionAlgorithm(int size) override;
    void freeCollisionAlgorithm(void* ptr) override;

    // Below this many broadphase pairs a pass stays on one thread: handing
    // out the work would cost more than it saves.
    static constexpr int kMinParallelPairs = 256;
    // Pairs per work item.
    static constexpr int kPairsPerItem = 64;

    struct Note {
        int pair;
        int seq;
        btPersistentManifold* manifold;
        bool created;
    };
    // What the pass running on this thread writes to.
    struct Context {
        std::vector<Note>* notes = nullptr;
        int pair = 0;
        int seq = 0;
    };

private:
    void RunPair(btBroadphasePair& pair, int index, const btDispatcherInfo& info, Context& context);

    StepWorkers& workers;
    bool batching = false;
    std::mutex poolMutex;  // both pools, while batching
    std::vector<std::vector<Note>> itemNotes;
    std::vector<std::vector<int>> itemDeferred;
    std::vector<Note> notes;
};

}  // namespace tumbla
