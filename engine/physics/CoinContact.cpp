// Contact routines for flat cylinders (coins and tokens), registered with
// Bullet's dispatcher in place of GJK for cylinder-cylinder and
// cylinder-box pairs.
//
// Why: a pile of coins is mostly coins lying flat on coins or on the table.
// GJK gives one point per step for those, so a resting coin needs several
// steps to build a stable manifold and rocks meanwhile; it is also the
// largest cost of a step. Here the common cases are solved in closed form
// with a full manifold each step:
//   - two nearly parallel cylinders: the Minkowski sum of two parallel
//     cylinders is a cylinder, so the separating axis is either the common
//     axis (stacked: face contact, up to 4 points on the lens where the two
//     discs overlap) or radial (side by side: a line of 2 points);
//   - a cylinder whose centre lies over one face of a box: the face is the
//     separating axis candidate (least penetration over the box axes); a flat
//     cylinder gets 4 rim points, a tilted one the lowest point of each rim.
// Anything else (coins leaning on each other, a coin over a box edge) goes to
// the stock convex-convex routine, which shares the same manifold.
//
// Bullet's convention throughout: body0 is A, body1 is B, the normal points
// from B towards A, the point lies on B, negative depth is penetration.

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>

#include "engine/physics/PhysicsWorldImpl.h"

namespace tumbla {

namespace {

// Two coins count as parallel (closed form) within 8 degrees and stop counting
// past 12; a pair in between keeps its previous routine, so a coin resting at
// the boundary does not flip between two slightly different manifolds every
// step. A coin counts as flat on a box face within 8 degrees.
constexpr btScalar kParallelCos = 0.990f;     // cos 8
constexpr btScalar kParallelCosOut = 0.978f;  // cos 12
constexpr btScalar kTiltedCos = 0.9994f;      // cos 2

class CoinAlgorithm : public btActivatingCollisionAlgorithm {
public:
    float rodShed = 0;  // PhysicsTuning::rodShed

    CoinAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                  const btCollisionObjectWrapper* w1, btCollisionAlgorithmCreateFunc* fallbackCreate)
        : btActivatingCollisionAlgorithm(ci, w0, w1), fallbackCreate(fallbackCreate), manifold(ci.m_manifold) {
        if (!manifold) {
            manifold = m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
            ownManifold = true;
        }
    }

    ~CoinAlgorithm() override {
        if (fallback) {
            fallback->~btCollisionAlgorithm();
            m_dispatcher->freeCollisionAlgorithm(fallback);
        }
        if (ownManifold) m_dispatcher->releaseManifold(manifold);
    }

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                          const btDispatcherInfo& info, btManifoldResult* result) override {
        result->setPersistentManifold(manifold);
        const int t0 = w0->getCollisionShape()->getShapeType();
        const int t1 = w1->getCollisionShape()->getShapeType();
        // The points of this step live on the stack: Bullet's pool gives an
        // algorithm only a few hundred bytes.
        Fresh buffer[kMaxPoints];
        fresh = buffer;
        count = 0;
        bool handled;
        if (t0 == CYLINDER_SHAPE_PROXYTYPE && t1 == CYLINDER_SHAPE_PROXYTYPE) handled = CylinderCylinder(w0, w1);
        else if (t0 == CYLINDER_SHAPE_PROXYTYPE) handled = CylinderBox(w0, w1, false);
        else handled = CylinderBox(w1, w0, true);
        if (handled) {
            Commit(result);
        } else {
            if (!fallback) {
                btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 1);
                ci.m_manifold = manifold;
                fallback = fallbackCreate->CreateCollisionAlgorithm(ci, w0, w1);
            }
            fallback->processCollision(w0, w1, info, result);
        }
        fresh = nullptr;
        if (ownManifold) result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1.0f;
    }

    void getAllContactManifolds(btManifoldArray& out) override {
        if (manifold && ownManifold) out.push_back(manifold);
    }

private:
    bool CylinderCylinder(const btCollisionObjectWrapper* wA, const btCollisionObjectWrapper* wB) {
        const auto* sA = static_cast<const btCylinderShape*>(wA->getCollisionShape());
        const auto* sB = static_cast<const btCylinderShape*>(wB->getCollisionShape());
        if (sA->getUpAxis() != 1 || sB->getUpAxis() != 1) return false;
        const btTransform& tA = wA->getWorldTransform();
        const btTransform& tB = wB->getWorldTransform();
        const btVector3 axisA = tA.getBasis().getColumn(1);
        const btVector3 axisB = tB.getBasis().getColumn(1);
        const btScalar cosAB = axisA.dot(axisB);
        const btVector3 hA = sA->getHalfExtentsWithMargin(), hB = sB->getHalfExtentsWithMargin();
        const btScalar rA = hA.x(), hhA = hA.y(), rB = hB.x(), hhB = hB.y();
        const btVector3 d = tA.getOrigin() - tB.getOrigin();  // B to A
        const btScalar threshold = manifold->getContactBreakingThreshold();
        const bool parallel = std::abs(cosAB) >= (wasParallel ? kParallelCosOut : kParallelCos);
        wasParallel = parallel;
        if (!parallel) {
            // Tilted against each other: GJK, unless a cheap separating axis
            // shows they are apart (most such pairs in a pile are: their
            // boxes overlap, the coins do not).
            auto extent = [](const btVector3& axis, btScalar r, btScalar hh, const btVector3& n) {
                const btScalar c = std::abs(axis.dot(n));
                return hh * c + r * std::sqrt(std::max<btScalar>(0, 1 - c * c));
            };
            btVector3 axes[4] = {axisA, axisB, d, axisA.cross(axisB)};
            for (btVector3& n : axes) {
                const btScalar len2 = n.length2();
                if (len2 < 1e-8f) continue;
                n /= std::sqrt(len2);
                const btScalar sep = std::abs(d.dot(n)) - extent(axisA, rA, hhA, n) - extent(axisB, rB, hhB, n);
                if (sep > threshold) return true;
            }
            // A disc across a rod (a token on a pin): closed form too. GJK's
            // single point let a token sliding over a pin at ~20 units/s
            // take the pin a third of its thickness deep.
            if (hhA > rA && hhB < rB) return DiscAcrossRod(tB, rB, hhB, tA, rA, hhA, true);
            if (hhB > rB && hhA < rA) return DiscAcrossRod(tA, rA, hhA, tB, rB, hhB, false);
            return false;
        }
        const btScalar along = d.dot(axisB);
        const btVector3 dPerp = d - axisB * along;
        const btScalar dist = dPerp.length();
        const btScalar sepAxial = std::abs(along) - (hhA + hhB);
        const btScalar sepRadial = dist - (rA + rB);
        if (sepAxial > threshold || sepRadial > threshold) return true;  // apart: nothing to add

        btVector3 u, v;
        if (dist > 1e-5f) {
            u = dPerp / dist;
            v = axisB.cross(u);
        } else {
            btPlaneSpace1(axisB, u, v);
        }

        if (sepAxial >= sepRadial) {
            // Stacked. Points on B's face towards A, over the lens where the
            // two discs overlap; depth measured to A's facing plane, which
            // also covers a slight tilt between the two.
            const btVector3 normal = along >= 0 ? axisB : -axisB;
            const btVector3 normalA = cosAB * (along >= 0 ? 1.0f : -1.0f) >= 0 ? axisA : -axisA;
            const btVector3 faceB = tB.getOrigin() + normal * hhB;
            const btVector3 faceA = tA.getOrigin() - normalA * hhA;
            // Along B's own X and Z axes (fixed to the body, so the points
            // stay put from step to step and keep their warm-start impulses;
            // the direction between two nearly coincident centres spins at
            // random): the farthest point of B's face that is also over A.
            btVector3 pts[7];
            int n = 0;
            const btVector3 axes[2] = {tB.getBasis().getColumn(0), tB.getBasis().getColumn(2)};
            const btScalar offA = dist * dist - rA * rA;
            for (const btVector3& axis : axes) {
                for (btScalar sign : {1.0f, -1.0f}) {
                    const btVector3 dir = axis * sign;
                    const btScalar b = dir.dot(dPerp);
                    const btScalar disc = b * b - offA;
                    if (disc < 0) continue;
                    const btScalar reach = std::min(rB, b + std::sqrt(disc));
                    if (reach <= 0) continue;
                    pts[n++] = faceB + dir * reach;
                }
            }
            if (n < 3) {
                // Far apart: the lens where the rims cross, by its two ends
                // along u and its widest chord (u is steady at this offset).
                const btScalar x0 = std::max(-rB, dist - rA), x1 = std::min(rB, dist + rA);
                const btScalar xm = std::clamp((dist * dist + rB * rB - rA * rA) / (2 * dist), x0, x1);
                const btScalar w = std::sqrt(std::max<btScalar>(0, rB * rB - xm * xm));
                pts[n++] = faceB + u * x0;
                pts[n++] = faceB + u * x1;
                pts[n++] = faceB + u * xm + v * w;
                pts[n++] = faceB + u * xm - v * w;
            }
            for (int i = 0; i < n; ++i) Add(normal, pts[i], (faceA - pts[i]).dot(normalA));
        } else {
            // Side by side: the rims touch along a line over the shared height.
            const btScalar lo = std::max(-hhB, along - hhA), hi = std::min(hhB, along + hhA);
            const btVector3 rim = tB.getOrigin() + u * rB;
            Add(u, rim + axisB * std::min(lo, hi), sepRadial);
            Add(u, rim + axisB * std::max(lo, hi), sepRadial);
        }
        return true;
    }

    // A flat cylinder (disc) and a long thin one (rod) whose axis lies
    // nearly in the disc's plane. Seen along the rod, the disc's shadow is
    // the region |x| <= r, |y| <= H(x) (x across the rod in the disc's plane,
    // y towards the disc's axis), and the rod is a circle of its radius
    // there: the contact is that circle against the region, a line of two
    // points along the rod where it crosses the disc. Returns false (GJK)
    // when the rod is tilted out of the disc's plane or the disc is not
    // wholly along the rod.
    bool DiscAcrossRod(const btTransform& tD, btScalar rD, btScalar hhD, const btTransform& tR, btScalar rR,
                       btScalar hhR, bool rodIsA) {
        const btVector3 a = tD.getBasis().getColumn(1), p = tR.getBasis().getColumn(1);
        const btScalar c = std::abs(a.dot(p));
        if (c > 0.1f) return false;
        btVector3 u = a.cross(p);
        u.normalize();
        const btVector3 w = p.cross(u);  // the disc's axis with its part along the rod taken out
        const btVector3 d = tR.getOrigin() - tD.getOrigin();
        const btScalar x = d.dot(u), y = d.dot(w), tp = d.dot(p);
        const btScalar flat = hhD * std::sqrt(1 - c * c);
        auto halfHeight = [&](btScalar at) {
            const btScalar q = std::min<btScalar>(1, std::abs(at) / rD);
            return flat + rD * c * std::sqrt(1 - q * q);
        };
        btScalar nx, ny, dist;  // normal from the disc to the rod, in (u, w)
        if (std::abs(x) <= rD) {
            const btScalar hy = halfHeight(x);
            const btScalar sy = y >= 0 ? 1.0f : -1.0f, sx = x >= 0 ? 1.0f : -1.0f;
            if (std::abs(y) >= hy) {
                nx = 0, ny = sy, dist = std::abs(y) - hy;
            } else if (hy - std::abs(y) <= rD - std::abs(x)) {
                nx = 0, ny = sy, dist = std::abs(y) - hy;
            } else {
                nx = sx, ny = 0, dist = std::abs(x) - rD;
            }
        } else {
            const btScalar sx = x >= 0 ? 1.0f : -1.0f;
            const btScalar ex = x - sx * rD, ey = y - std::clamp(y, -flat, flat);
            dist = std::sqrt(ex * ex + ey * ey);
            if (dist > 1e-6f)
                nx = ex / dist, ny = ey / dist;
            else
                nx = sx, ny = 0;
        }
        const btScalar depth = dist - rR;
        if (depth > manifold->getContactBreakingThreshold()) return true;
        // Where along the rod the disc's chord at x lies, within the rod.
        const btScalar chord = std::sqrt(std::max<btScalar>(0, rD * rD - x * x)) / std::sqrt(1 - c * c);
        const btScalar t0 = std::max(-chord, tp - hhR), t1 = std::min(chord, tp + hhR);
        if (t0 > t1 || std::abs(tp) > hhR) return false;  // past the rod's end: its cap is involved
        btVector3 n = u * nx + w * ny;
        // A face on the rod leans away from it with the offset: the disc
        // slides off instead of balancing there for seconds.
        if (nx == 0 && rodShed > 0) n = (n + u * (x * rodShed)).normalized();
        const btVector3 axisAt = tD.getOrigin() + u * x + w * y;
        const int points = t1 - t0 < 0.05f ? 1 : 2;
        for (int i = 0; i < points; ++i) {
            const btScalar t = points == 1 ? (t0 + t1) / 2 : (i == 0 ? t0 : t1);
            const btVector3 onRod = axisAt + p * t - n * rR;
            if (rodIsA)
                Add(n, onRod - n * depth, depth);  // B is the disc: its normal points to the rod
            else
                Add(-n, onRod, depth);
        }
        return true;
    }

    // The cylinder is `wC`; `cylinderIsB` says whether it is body1.
    bool CylinderBox(const btCollisionObjectWrapper* wC, const btCollisionObjectWrapper* wBox, bool cylinderIsB) {
        const auto* cyl = static_cast<const btCylinderShape*>(wC->getCollisionShape());
        if (cyl->getUpAxis() != 1) return false;
        const auto* box = static_cast<const btBoxShape*>(wBox->getCollisionShape());
        const btTransform& tBox = wBox->getWorldTransform();
        const btTransform& tC = wC->getWorldTransform();
        const btMatrix3x3& basis = tBox.getBasis();
        // Cylinder in the box's frame.
        const btVector3 c = tBox.invXform(tC.getOrigin());
        const btVector3 a = tC.getBasis().getColumn(1) * basis;
        const btVector3 hc = cyl->getHalfExtentsWithMargin();
        const btScalar r = hc.x(), hh = hc.y();
        const btVector3 h = box->getHalfExtentsWithMargin();
        const btScalar threshold = manifold->getContactBreakingThreshold();

        int k = 0;
        btScalar best = -1e30f;
        for (int i = 0; i < 3; ++i) {
            const btScalar ai = std::abs(a[i]);
            const btScalar extent = hh * ai + r * std::sqrt(std::max<btScalar>(0, 1 - ai * ai));
            const btScalar sep = std::abs(c[i]) - (h[i] + extent);
            if (sep > threshold) return true;  // apart along a box axis
            if (sep > best) {
                best = sep;
                k = i;
            }
        }
        // Only a face the cylinder's centre lies over; edges and corners go to GJK.
        for (int j = 0; j < 3; ++j)
            if (j != k && std::abs(c[j]) > h[j]) return false;

        btVector3 e(0, 0, 0);
        e[k] = c[k] >= 0 ? 1.0f : -1.0f;  // box face normal, box frame
        const btScalar ae = a.dot(e);
        const btVector3 low = c - a * (hh * (ae >= 0 ? 1.0f : -1.0f));  // cap facing the box
        btVector3 pts[4];
        int n;
        if (std::abs(ae) >= kParallelCos) {
            // The cylinder's own X and Z axes: points fixed to the body keep
            // their warm-start impulses.
            const btVector3 u = tC.getBasis().getColumn(0) * basis, v = tC.getBasis().getColumn(2) * basis;
            pts[0] = low + u * r;
            pts[1] = low - u * r;
            pts[2] = low + v * r;
            pts[3] = low - v * r;
            n = 4;
            // Tilted a little towards neither axis, the rim's lowest point
            // lies between two of them, up to 0.13 deeper (r 3.2 at 8
            // degrees) than either: it takes the place of the nearer one.
            // Nearly flat, its direction wanders from step to step, and the
            // body-fixed points keep their warm start.
            if (std::abs(ae) < kTiltedCos) {
                btVector3 down = -(e - a * ae);
                down.normalize();
                int nearest = 0;
                for (int i = 1; i < 4; ++i)
                    if ((pts[i] - low).dot(down) > (pts[nearest] - low).dot(down)) nearest = i;
                pts[nearest] = low + down * r;
            }
        } else {
            btVector3 down = -(e - a * ae);  // towards the face, across the cylinder
            down.normalize();
            const btVector3 high = c + a * (hh * (ae >= 0 ? 1.0f : -1.0f));
            pts[0] = low + down * r;
            pts[1] = high + down * r;
            n = 2;
        }
        // A touching point beyond the face's edge means the box's edge is
        // involved: GJK handles that (dropping the point let coins tipping
        // over the table's edge sink into it).
        for (int i = 0; i < n; ++i) {
            if (pts[i].dot(e) - h[k] > threshold) continue;
            for (int j = 0; j < 3; ++j)
                if (j != k && std::abs(pts[i][j]) > h[j]) return false;
        }
        const btVector3 normalWorld = basis * e;  // out of the box
        for (int i = 0; i < n; ++i) {
            const btVector3& p = pts[i];
            const btScalar depth = p.dot(e) - h[k];
            if (cylinderIsB) Add(-normalWorld, tBox * p, depth);
            else Add(normalWorld, tBox * (p - e * depth), depth);
        }
        return true;
    }

    void Add(const btVector3& normalOnB, const btVector3& pointOnB, btScalar depth) {
        if (count < kMaxPoints) fresh[count++] = {normalOnB, pointOnB, depth};
    }

    // Replaces the manifold's points with this step's, each taking the
    // warm-start impulses of the old point nearest to it. Adding them to the
    // old manifold instead lets Bullet keep stale points next to new ones,
    // and a stack of coins then rocks on an uneven set of supports.
    void Commit(btManifoldResult* result) {
        if (!ownManifold) {  // a compound's shared manifold: other children's points live there too
            for (int i = 0; i < count; ++i) result->addContactPoint(fresh[i].normal, fresh[i].point, fresh[i].depth);
            return;
        }
        btManifoldPoint old[4];
        const int oldCount = manifold->getNumContacts();
        for (int i = 0; i < oldCount; ++i) old[i] = manifold->getContactPoint(i);
        manifold->clearManifold();
        for (int i = 0; i < count; ++i) result->addContactPoint(fresh[i].normal, fresh[i].point, fresh[i].depth);
        const btScalar reuse = 0.25f * 0.25f;  // squared distance, body A's frame
        for (int i = 0; i < manifold->getNumContacts(); ++i) {
            btManifoldPoint& p = manifold->getContactPoint(i);
            int best = -1;
            btScalar bestD = reuse;
            for (int j = 0; j < oldCount; ++j) {
                const btScalar d = (old[j].m_localPointA - p.m_localPointA).length2();
                if (d < bestD) {
                    bestD = d;
                    best = j;
                }
            }
            if (best < 0) continue;
            p.m_appliedImpulse = old[best].m_appliedImpulse;
            p.m_appliedImpulseLateral1 = old[best].m_appliedImpulseLateral1;
            p.m_appliedImpulseLateral2 = old[best].m_appliedImpulseLateral2;
            p.m_lifeTime = old[best].m_lifeTime;
        }
    }

    struct Fresh {
        btVector3 normal, point;
        btScalar depth;
    };
    static constexpr int kMaxPoints = 8;
    Fresh* fresh = nullptr;
    bool wasParallel = false;
    int count = 0;
    btCollisionAlgorithmCreateFunc* fallbackCreate;
    btCollisionAlgorithm* fallback = nullptr;
    btPersistentManifold* manifold;
    bool ownManifold = false;
};

struct CoinCreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithmCreateFunc* fallback;
    float rodShed;
    CoinCreateFunc(btCollisionAlgorithmCreateFunc* f, float rodShed) : fallback(f), rodShed(rodShed) {}

    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override {
        // The dispatcher's pool slots are sized for Bullet's own algorithms.
        static_assert(sizeof(CoinAlgorithm) <= sizeof(btConvexConvexAlgorithm), "CoinAlgorithm outgrew the pool slot");
        void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CoinAlgorithm));
        auto* algorithm = new (mem) CoinAlgorithm(ci, w0, w1, fallback);
        algorithm->rodShed = rodShed;
        return algorithm;
    }
};

}  // namespace

void RegisterCoinContacts(PhysicsWorld::Impl& w) {
    btCollisionConfiguration& config = *w.config;
    w.coinCoinCreate = std::make_unique<CoinCreateFunc>(
        config.getCollisionAlgorithmCreateFunc(CYLINDER_SHAPE_PROXYTYPE, CYLINDER_SHAPE_PROXYTYPE),
        w.tuning.rodShed);
    w.coinBoxCreate = std::make_unique<CoinCreateFunc>(
        config.getCollisionAlgorithmCreateFunc(CYLINDER_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE),
        w.tuning.rodShed);
    w.dispatcher->registerCollisionCreateFunc(CYLINDER_SHAPE_PROXYTYPE, CYLINDER_SHAPE_PROXYTYPE,
                                              w.coinCoinCreate.get());
    // The routine sorts out which side is the cylinder, so one function
    // serves both orders.
    w.dispatcher->registerCollisionCreateFunc(CYLINDER_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, w.coinBoxCreate.get());
    w.dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CYLINDER_SHAPE_PROXYTYPE, w.coinBoxCreate.get());
}

}  // namespace tumbla
