// Enter/exit lists built from the contact manifolds after each step, and
// ray casts.

#include <algorithm>

#include "engine/physics/PhysicsWorldImpl.h"

namespace tumbla {

namespace {

// Turns the contact manifolds left by a step into pairs of slot keys, sorts them and compares them
// with the pairs of the previous rebuild, so that only the differences become enter and exit
// events. The pair lists therefore carry state from one rebuild to the next, while the four event
// lists start empty each time. A key packs slot index and serial, so a reused slot with a new
// serial counts as a different body. Ray casts are separate from this, but find their slot the
// same way, through the user index on the Bullet object.
uint64_t KeyOf(uint32_t index, uint32_t serial) { return (uint64_t{index} << 32) | serial; }
uint32_t IndexOf(uint64_t key) { return static_cast<uint32_t>(key >> 32); }
uint32_t SerialOf(uint64_t key) { return static_cast<uint32_t>(key); }

bool PairLess(const TouchingPair& x, const TouchingPair& y) {
    return x.keyA != y.keyA ? x.keyA < y.keyA : x.keyB < y.keyB;
}

}  // namespace

void PhysicsWorld::Impl::RebuildEvents() {
    collisionEnter.clear();
    collisionExit.clear();
    triggerEnter.clear();
    triggerExit.clear();
    // Last rebuild's pairs become the old list, already sorted as the merge below needs. Clearing
    // before the swap would lose them.
    std::swap(previousPairs, currentPairs);
    currentPairs.clear();

    const int numManifolds = dispatcher->getNumManifolds();
    int touching = 0;
    for (int m = 0; m < numManifolds; ++m) {
        btPersistentManifold* man = dispatcher->getManifoldByIndexInternal(m);
        // Bullet can keep a manifold for a pair whose bounds overlap but whose shapes don't touch;
        // such a pair has no points.
        if (man->getNumContacts() == 0) continue;
        touching++;
        uint32_t i0 = static_cast<uint32_t>(man->getBody0()->getUserIndex());
        uint32_t i1 = static_cast<uint32_t>(man->getBody1()->getUserIndex());
        const BodySlot& s0 = slots[i0];
        const BodySlot& s1 = slots[i1];
        const bool trigger = s0.isTrigger || s1.isTrigger;
        if (s0.isTrigger && s1.isTrigger) continue;
        // One body asking for contact events is enough, and trigger pairs skip this test. The
        // touching count above includes the pairs dropped here.
        if (!trigger && !s0.contactEvents && !s1.contactEvents) continue;
        // Bullet may report a pair in either order. Lower index first gives slots 7 and 3 the same
        // keys as 3 and 7, so the pair matches across steps.
        if (i0 > i1) std::swap(i0, i1);
        currentPairs.push_back({KeyOf(i0, slots[i0].serial), KeyOf(i1, slots[i1].serial), trigger, m});
    }
    contactPairCount = touching;

    // A compound collider gives one manifold per touching child: keep one.
    std::sort(currentPairs.begin(), currentPairs.end(), PairLess);
    currentPairs.erase(std::unique(currentPairs.begin(), currentPairs.end(),
                                   [](const TouchingPair& x, const TouchingPair& y) {
                                       return x.keyA == y.keyA && x.keyB == y.keyB;
                                   }),
                       currentPairs.end());

    // A remembered pair whose body has since been destroyed or disabled no
    // longer matches its slot's serial: it ends silently.
    auto live = [this](uint64_t key) {
        const BodySlot& s = slots[IndexOf(key)];
        return s.alive && s.enabled && s.serial == SerialOf(key);
    };

    // Pairs of two triggers were dropped earlier, so a trigger pair has exactly one trigger side,
    // and that one goes first in the event.
    auto emitEnter = [this](const TouchingPair& p) {
        const uint32_t ia = IndexOf(p.keyA), ib = IndexOf(p.keyB);
        if (p.trigger) {
            const bool aIsTrigger = slots[ia].isTrigger;
            const uint32_t it = aIsTrigger ? ia : ib, io = aIsTrigger ? ib : ia;
            triggerEnter.push_back({HandleOf(it), HandleOf(io), slots[it].userValue, slots[io].userValue});
            return;
        }
        // The stored manifold index is only good within this rebuild, before the dispatcher's list
        // changes.
        btPersistentManifold* man = dispatcher->getManifoldByIndexInternal(p.manifold);
        const bool aIsBody0 = static_cast<uint32_t>(man->getBody0()->getUserIndex()) == ia;
        ContactEvent e{HandleOf(ia), HandleOf(ib), slots[ia].userValue, slots[ib].userValue};
        float deepest = 1e30f;
        for (int c = 0; c < man->getNumContacts(); ++c) {
            const btManifoldPoint& pt = man->getContactPoint(c);
            e.impulse += pt.getAppliedImpulse();
            // Penetration is a negative distance, so the smallest is the deepest: of 0.01 and
            // -0.02 the second wins. The impulse is summed over all points of the manifold.
            if (pt.getDistance() < deepest) {
                deepest = pt.getDistance();
                // Bullet's normal points from body1 towards body0.
                e.point = ToGlm(aIsBody0 ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
                // Flipped when A is body1, so the event's normal points from B towards A, and its
                // point lies on B's surface.
                e.normal = ToGlm(aIsBody0 ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB);
            }
        }
        // With restitution 0 the step's impulse removes the approach speed:
        // dv = J * (1/ma + 1/mb) (rotation left out).
        e.relativeSpeed = e.impulse * (slots[ia].body->getInvMass() + slots[ib].body->getInvMass());
        collisionEnter.push_back(e);
    };
    auto emitExit = [this](const TouchingPair& p) {
        const uint32_t ia = IndexOf(p.keyA), ib = IndexOf(p.keyB);
        if (p.trigger) {
            const bool aIsTrigger = slots[ia].isTrigger;
            const uint32_t it = aIsTrigger ? ia : ib, io = aIsTrigger ? ib : ia;
            triggerExit.push_back({HandleOf(it), HandleOf(io), slots[it].userValue, slots[io].userValue});
        } else {
            collisionExit.push_back({HandleOf(ia), HandleOf(ib), slots[ia].userValue, slots[ib].userValue});
        }
    };

    // Merge the two sorted lists: only in current = enter, only in previous = exit.
    size_t i = 0, j = 0;
    // With previous (1,2), (1,5) and current (1,5), (2,3), this emits exit (1,2), nothing for
    // (1,5), then enter (2,3).
    while (i < currentPairs.size() || j < previousPairs.size()) {
        if (j == previousPairs.size() || (i < currentPairs.size() && PairLess(currentPairs[i], previousPairs[j]))) {
            emitEnter(currentPairs[i++]);
        } else if (i == currentPairs.size() || PairLess(previousPairs[j], currentPairs[i])) {
            const TouchingPair& p = previousPairs[j++];
            if (live(p.keyA) && live(p.keyB)) emitExit(p);
        } else {
            ++i;
            ++j;
        }
    }
}

namespace {

struct FilteredRay : btCollisionWorld::ClosestRayResultCallback {
    const PhysicsWorld::Impl* impl;
    uint32_t mask;
    bool hitTriggers;

    FilteredRay(const btVector3& from, const btVector3& to, const PhysicsWorld::Impl* w, uint32_t m, bool triggers)
        : ClosestRayResultCallback(from, to), impl(w), mask(m), hitTriggers(triggers) {}

    // Runs per object before its shape is tested, and replaces Bullet's own group and mask filter.
    // A rejected body can't block the ray for those behind it.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const BodySlot& s = impl->slots[static_cast<size_t>(obj->getUserIndex())];
        if ((s.layer & mask) == 0) return false;
        return hitTriggers || !s.isTrigger;
    }
};

}  // namespace

std::optional<RayHit> PhysicsWorld::RayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t mask,
                                            TriggerQuery triggers) const {
    const float len = glm::length(direction);
    // Written as negated comparisons so that NaN is rejected along with zero and negative values;
    // a zero length would divide by zero below.
    if (!(len > 0.0f) || !(maxDistance > 0.0f)) return std::nullopt;
    // Direction (0,3,4) has length 5; with maxDistance 10 the scale is 2 and the ray ends at
    // origin + (0,6,8), 10 units away.
    const glm::vec3 to = origin + direction * (maxDistance / len);
    FilteredRay ray(ToBt(origin), ToBt(to), impl.get(), mask, triggers == TriggerQuery::Collide);
    impl->world->rayTest(ToBt(origin), ToBt(to), ray);
    if (!ray.hasHit()) return std::nullopt;
    const uint32_t index = static_cast<uint32_t>(ray.m_collisionObject->getUserIndex());
    RayHit hit;
    hit.body = impl->HandleOf(index);
    hit.userValue = impl->slots[index].userValue;
    hit.point = ToGlm(ray.m_hitPointWorld);
    hit.normal = ToGlm(ray.m_hitNormalWorld.normalized());
    // The segment is maxDistance long whatever the direction's length, so a fraction of 0.25 with
    // maxDistance 10 is 2.5 world units.
    hit.distance = ray.m_closestHitFraction * maxDistance;
    return hit;
}

}  // namespace tumbla
