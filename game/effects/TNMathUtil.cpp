/*
 * Offers stateless helpers for box tests, numeric integration and finding where a ray meets a
 * horizontal plane. The camera and Transform forms of GetPointInPlane all end in the one that
 * takes a height.
 */
#include "game/effects/TNMathUtil.h"

#include <cmath>
#include <string>

#include "engine/base/EngineLog.h"
#include "engine/core/Transform.h"
#include "engine/graphics/SceneCamera.h"

namespace tumbla {

bool TNMathUtil::IsPointInOABB(glm::vec3 point, const Transform& box, const BoxVolume& volume) {
    const glm::vec3 local = box.InverseTransformPoint(point) - volume.center;
    // Size 2 and centre 1 on an axis accept local values between 0 and 2: 1.5 lies 0.5 from the
    // centre and passes, 2 lies exactly 1 away and fails. A box with a zero size on one axis
    // contains no point.
    const glm::vec3 half = volume.size * 0.5f;
    return std::abs(local.x) < half.x && std::abs(local.y) < half.y && std::abs(local.z) < half.z;
}

float TNMathUtil::Integrate(const std::function<float(float)>& f, float low, float high, int N) {
    if (N < 1) {
        EngineLog::Write(LogSeverity::Warning, "[TNMathUtil] Integrate needs at least one step, got " +
                                                   std::to_string(N));
        return 0.0f;
    }
    // For f(x) = x from 0 to 2 with N = 2, h is 1, the ends give 0.5 * (0 + 2) = 1, the middle
    // adds 1, and the result is 2. Summing in double limits the rounding error over many steps.
    const double h = (static_cast<double>(high) - low) / N;
    double sum = 0.5 * (static_cast<double>(f(low)) + f(high));
    for (int i = 1; i < N; ++i) sum += f(static_cast<float>(low + i * h));
    return static_cast<float>(sum * h);
}

std::optional<glm::vec3> TNMathUtil::GetPointInPlane(const Ray& ray, float planeHeight) {
    // Directions this close to horizontal meet the plane so far away that the
    // point is meaningless for picking.
    constexpr float kMinVertical = 1e-6f;
    if (std::abs(ray.direction.y) < kMinVertical) return std::nullopt;
    // From height 10 with direction y -0.5 to a plane at 0, t is 20. A negative t lies behind the
    // origin; t = 0, an origin on the plane, still counts.
    const float t = (planeHeight - ray.origin.y) / ray.direction.y;
    if (t < 0.0f) return std::nullopt;
    return ray.origin + ray.direction * t;
}

std::optional<glm::vec3> TNMathUtil::GetPointInPlane(const Ray& ray, const Transform& plane) {
    // Only the world height is used, so a tilted plane transform is treated as horizontal.
    return GetPointInPlane(ray, plane.Position().y);
}

std::optional<glm::vec3> TNMathUtil::GetPointInPlane(const Camera& camera, glm::vec2 viewportSize,
                                                     glm::vec2 screenPoint, const Transform& plane) {
    return GetPointInPlane(camera::ScreenPointToRay(camera, viewportSize, screenPoint), plane);
}

std::optional<glm::vec3> TNMathUtil::GetPointInPlane(const SceneCamera& camera, glm::vec2 screenPoint,
                                                     const Transform& plane) {
    return GetPointInPlane(camera.ScreenPointToRay(glm::vec3(screenPoint, 0.0f)), plane);
}

}  // namespace tumbla
