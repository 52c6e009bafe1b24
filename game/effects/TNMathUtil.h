#pragma once
// Small geometry and numeric helpers for the board: point-in-box tests for
// trigger volumes, curve integration (how far a pusher curve carries), ray to
// table-plane picking, and the engine-random list shuffle.

#include <functional>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/base/Random.h"
#include "engine/render/Camera.h"

namespace tumbla {

class SceneCamera;
class Transform;

// A box volume in the local space of its transform (what a box collider
// holds): centre and full size, before the transform's scale.
struct BoxVolume {
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
};

class TNMathUtil {
public:
    // True when `point` (world) lies strictly inside the box: the point is
    // taken into the box transform's local space, the centre subtracted and
    // each axis compared with half the size. A point on a face is outside.
    static bool IsPointInOABB(glm::vec3 point, const Transform& box, const BoxVolume& volume);

    // Trapezoid rule over [low, high] with N equal steps. high < low gives the
    // negative integral. N < 1 is refused (logged) and gives 0.
    static float Integrate(const std::function<float(float)>& f, float low, float high, int N);

    // Integral of a curve (anything with `float Evaluate(float) const`, such
    // as an animation curve) from `start` to `end` in `steps` trapezoids.
    template <class Curve>
    static float IntegrateCurve(const Curve& curve, float start, float end, int steps) {
        return Integrate([&curve](float t) { return static_cast<float>(curve.Evaluate(t)); }, start, end, steps);
    }

    // Where the ray meets the horizontal plane y = planeHeight (the plane
    // transform's world height for the Transform forms). Nothing when the ray
    // runs parallel to the plane or points away from it: callers then have
    // no point to use, rather than a point at infinity.
    static std::optional<glm::vec3> GetPointInPlane(const Ray& ray, float planeHeight);
    static std::optional<glm::vec3> GetPointInPlane(const Ray& ray, const Transform& plane);
    // The same for the ray through `screenPoint` (pixels, bottom-left origin)
    // of a camera drawing a viewport of `viewportSize` pixels.
    static std::optional<glm::vec3> GetPointInPlane(const Camera& camera, glm::vec2 viewportSize,
                                                    glm::vec2 screenPoint, const Transform& plane);
    // The same for a scene camera drawing the current screen.
    static std::optional<glm::vec3> GetPointInPlane(const SceneCamera& camera, glm::vec2 screenPoint,
                                                    const Transform& plane);

    // Fisher-Yates with the shared engine random: position i is swapped with
    // a uniformly drawn position from i to the end.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        const int n = static_cast<int>(list.size());
        for (int i = 0; i < n - 1; ++i) {
            const int j = EngineRandom::Range(i, n);
            if (j != i) std::swap(list[i], list[j]);
        }
    }
};

}  // namespace tumbla
