/*
 * Runs Bullet's discrete narrow phase for a large pair list in blocks on worker threads. Manifolds
 * made or dropped meanwhile are only noted, under a key of pair index and sequence number. The
 * caller then runs the held-back pairs, sorts the notes and edits the shared manifold list alone.
 * The batching flag switches the overrides between this mode and plain Bullet behaviour.
 */
#include "engine/physics/ParallelDispatcher.h"

#include <algorithm>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <LinearMath/btPoolAllocator.h>

#include "engine/physics/StepWorkers.h"

namespace tumbla {

namespace {

// Bullet's callbacks have no parameter for a context, so the overrides find theirs here. It has to
// be set whenever a pair runs with batching on.
thread_local ParallelDispatcher::Context* currentContext = nullptr;

bool StaysOnCaller(const btBroadphasePair& pair) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const btCollisionShape* sa = a->getCollisionShape();
    const btCollisionShape* sb = b->getCollisionShape();
    if (sa->isCompound() && sb->isCompound()) return true;
    return !(sa->isConvex() || sa->isCompound()) || !(sb->isConvex() || sb->isCompound());
}

}  // namespace

ParallelDispatcher::ParallelDispatcher(btCollisionConfiguration* config, StepWorkers& workers)
    : btCollisionDispatcher(config), workers(workers) {}

void ParallelDispatcher::RunPair(btBroadphasePair& pair, int index, const btDispatcherInfo& info,
                                 Context& context) {
    // Restarting seq for each pair keeps the (pair, seq) key unique, as a pair runs once per pass.
    context.pair = index;
    context.seq = 0;
    defaultNearCallback(pair, *this, info);
}

void ParallelDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                                   btDispatcher* dispatcher) {
    const int pairCount = pairCache->getNumOverlappingPairs();
    // A sorted pair order or a near callback of someone else's is Bullet's
    // business: one thread, as always.
    if (workers.Threads() < 2 || pairCount < kMinParallelPairs || info.m_deterministicOverlappingPairs ||
        getNearCallback() != defaultNearCallback || info.m_dispatchFunc != btDispatcherInfo::DISPATCH_DISCRETE) {
        // batching is still false here, so the overrides fall through to the base class.
        // Continuous dispatch is kept out because it lowers a time of impact in the shared info.
        btCollisionDispatcher::dispatchAllCollisionPairs(pairCache, info, dispatcher);
        return;
    }
    btBroadphasePair* pairs = pairCache->getOverlappingPairArrayPtr();
    // Rounds up: 300 pairs give (300 + 63) / 64 = 5 items, the last holding pairs 256 to 299.
    const int items = (pairCount + kPairsPerItem - 1) / kPairsPerItem;
    // The lists never shrink, so later loops stop at items to skip leftovers from a bigger pass.
    // Resize before the workers hold references into them.
    if (static_cast<int>(itemNotes.size()) < items) {
        itemNotes.resize(static_cast<size_t>(items));
        itemDeferred.resize(static_cast<size_t>(items));
    }
    batching = true;
    workers.Run(items, [&](int item) {
        std::vector<Note>& out = itemNotes[static_cast<size_t>(item)];
        std::vector<int>& deferred = itemDeferred[static_cast<size_t>(item)];
        out.clear();
        deferred.clear();
        Context context;
        context.notes = &out;
        currentContext = &context;
        const int end = std::min(pairCount, (item + 1) * kPairsPerItem);
        for (int i = item * kPairsPerItem; i < end; ++i) {
            if (StaysOnCaller(pairs[i])) deferred.push_back(i);
            else RunPair(pairs[i], i, info, context);
        }
        currentContext = nullptr;
    });
    // Deferred pairs write straight to the merged list. Reading itemDeferred here needs Run to
    // have finished every item.
    notes.clear();
    Context context;
    context.notes = &notes;
    currentContext = &context;
    for (int item = 0; item < items; ++item)
        for (int i : itemDeferred[static_cast<size_t>(item)]) RunPair(pairs[i], i, info, context);
    currentContext = nullptr;
    batching = false;

    // Apply the notes in the order one thread would have made them.
    for (int item = 0; item < items; ++item) {
        const std::vector<Note>& n = itemNotes[static_cast<size_t>(item)];
        notes.insert(notes.end(), n.begin(), n.end());
    }
    if (notes.empty()) return;
    // std::sort isn't stable, but no two notes share a key. With pair 70 deferred and pair 5 run
    // by a worker, the merged list starts with 70 and sorting puts 5 first.
    std::sort(notes.begin(), notes.end(),
              [](const Note& x, const Note& y) { return x.pair != y.pair ? x.pair < y.pair : x.seq < y.seq; });
    for (const Note& n : notes) {
        if (n.created) {
            // Must be the slot the manifold is about to take, since Bullet's release uses it to
            // swap the last entry into the gap. If the same pass also drops the manifold, its
            // creation has the lower seq and comes first.
            n.manifold->m_index1a = m_manifoldsPtr.size();
            m_manifoldsPtr.push_back(n.manifold);
        } else {
            btCollisionDispatcher::releaseManifold(n.manifold);
        }
    }
    notes.clear();
}

btPersistentManifold* ParallelDispatcher::getNewManifold(const btCollisionObject* body0,
                                                         const btCollisionObject* body1) {
    if (!batching) return btCollisionDispatcher::getNewManifold(body0, body1);
    // As btCollisionDispatcher::getNewManifold, but the list entry waits for
    // the end of the pass.
    const btScalar breaking = (m_dispatcherFlags & CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD)
                                  ? btMin(body0->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                                          body1->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold))
                                  : gContactBreakingThreshold;
    const btScalar processing = btMin(body0->getContactProcessingThreshold(), body1->getContactProcessingThreshold());
    void* mem;
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        mem = m_persistentManifoldPoolAllocator->allocate(sizeof(btPersistentManifold));
    }
    if (!mem) mem = btAlignedAlloc(sizeof(btPersistentManifold), 16);
    auto* manifold = new (mem) btPersistentManifold(body0, body1, 0, breaking, processing);
    Context& c = *currentContext;
    c.notes->push_back({c.pair, c.seq++, manifold, true});
    return manifold;
}

// While batching, the manifold stays alive and its memory isn't reused until the notes are
// applied.
void ParallelDispatcher::releaseManifold(btPersistentManifold* manifold) {
    if (!batching) {
        btCollisionDispatcher::releaseManifold(manifold);
        return;
    }
    Context& c = *currentContext;
    c.notes->push_back({c.pair, c.seq++, manifold, false});
}

void* ParallelDispatcher::allocateCollisionAlgorithm(int size) {
    if (!batching) return btCollisionDispatcher::allocateCollisionAlgorithm(size);
    // poolMutex isn't recursive, so nothing called under it may come back into a locking override.
    std::lock_guard<std::mutex> lock(poolMutex);
    return btCollisionDispatcher::allocateCollisionAlgorithm(size);
}

void ParallelDispatcher::freeCollisionAlgorithm(void* ptr) {
    if (!batching) {
        btCollisionDispatcher::freeCollisionAlgorithm(ptr);
        return;
    }
    std::lock_guard<std::mutex> lock(poolMutex);
    btCollisionDispatcher::freeCollisionAlgorithm(ptr);
}

}  // namespace tumbla
