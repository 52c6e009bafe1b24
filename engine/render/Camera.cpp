/*
 * Turns a Camera description into matrices, and converts points between world space and viewport
 * pixels. World-to-screen goes through the projection and view matrices, while screen-to-world
 * rebuilds the camera-space point directly from the projection settings and needs no matrix
 * inverse. Both use the same aspect and field-of-view clamp, so a change to one direction must be
 * made in the other or round trips stop matching. The ray functions are built on the
 * screen-to-world conversion.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace tumbla::camera {

namespace {

float Aspect(glm::vec2 size) {
    // A viewport with no height gets aspect 1 instead of a division by zero.
    return size.y > 0.0f ? size.x / size.y : 1.0f;
}

}  // namespace

glm::mat4 ViewMatrix(const Camera& camera) {
    glm::mat4 world = glm::translate(glm::mat4(1.0f), camera.position) * glm::mat4_cast(camera.rotation);
    return glm::inverse(world);
}

glm::mat4 ProjectionMatrix(const Camera& camera, glm::vec2 viewportSize) {
    float aspect = Aspect(viewportSize);
    if (camera.projection == Projection::Orthographic) {
        float h = camera.orthographicSize;
        return glm::ortho(-h * aspect, h * aspect, -h, h, camera.nearClip, camera.farClip);
    }
    // At 0 or 180 degrees the projection degenerates, so the angle stays inside;
    // ScreenToWorldPoint clamps to the same range.
    float fov = std::clamp(camera.fieldOfView, 0.01f, 179.0f);
    return glm::perspective(glm::radians(fov), aspect, camera.nearClip, camera.farClip);
}

glm::vec3 Forward(const Camera& camera) {
    return camera.rotation * glm::vec3(0.0f, 0.0f, -1.0f);
}

glm::vec3 WorldToScreenPoint(const Camera& camera, glm::vec2 viewportSize, glm::vec3 world) {
    glm::vec4 clip = ProjectionMatrix(camera, viewportSize) * ViewMatrix(camera) * glm::vec4(world, 1.0f);
    // Depth is measured along the forward axis, not taken from clip z, so it can be fed back to
    // ScreenToWorldPoint. It is negative for points behind the camera.
    float depth = glm::dot(world - camera.position, Forward(camera));
    // In perspective, w is zero for a point in the plane through the camera, which has no screen
    // position.
    if (clip.w == 0.0f) return {0.0f, 0.0f, depth};
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * viewportSize.x, (ndc.y * 0.5f + 0.5f) * viewportSize.y, depth};
}

glm::vec3 ScreenToWorldPoint(const Camera& camera, glm::vec2 viewportSize, glm::vec3 screen) {
    float aspect = Aspect(viewportSize);
    glm::vec2 ndc{viewportSize.x > 0 ? screen.x / viewportSize.x * 2.0f - 1.0f : 0.0f,
                  viewportSize.y > 0 ? screen.y / viewportSize.y * 2.0f - 1.0f : 0.0f};
    glm::vec3 local;
    if (camera.projection == Projection::Orthographic) {
        float h = camera.orthographicSize;
        // With size 5 and an 800x600 viewport, pixel (800, 600) gives ndc (1, 1) and local x, y of
        // about (6.67, 5), whatever the depth.
        local = {ndc.x * h * aspect, ndc.y * h, -screen.z};
    } else {
        float t = std::tan(glm::radians(std::clamp(camera.fieldOfView, 0.01f, 179.0f)) * 0.5f);
        local = {ndc.x * t * aspect * screen.z, ndc.y * t * screen.z, -screen.z};
    }
    return camera.position + camera.rotation * local;
}

Ray ScreenPointToRay(const Camera& camera, glm::vec2 viewportSize, glm::vec2 screen) {
    glm::vec3 nearPoint = ScreenToWorldPoint(camera, viewportSize, {screen, camera.nearClip});
    // A second point one unit deeper gives the direction for both projections: parallel rays in
    // orthographic, rays fanning out in perspective.
    glm::vec3 farPoint = ScreenToWorldPoint(camera, viewportSize, {screen, camera.nearClip + 1.0f});
    return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

Ray ViewportPointToRay(const Camera& camera, glm::vec2 viewportSize, glm::vec2 viewport) {
    return ScreenPointToRay(camera, viewportSize, viewport * viewportSize);
}

glm::quat LookRotation(glm::vec3 eye, glm::vec3 target, glm::vec3 up) {
    glm::mat4 view = glm::lookAt(eye, target, up);
    // The view matrix rotates world to camera, so its inverse is the camera's own rotation. `eye`
    // must differ from `target`, and `up` must not be parallel to the line between them.
    return glm::quat_cast(glm::inverse(glm::mat3(view)));
}

}  // namespace tumbla::camera
