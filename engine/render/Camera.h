#pragma once
// Camera description and the screen/world conversions the game uses
// (tap-to-drop turns a screen point at a depth into a world point). Pure
// functions: no GL, testable headless.
//
// Screen points are pixels with the origin at the bottom-left of the
// viewport, y up; the z of a screen point is the distance in world units
// along the camera's forward axis. The camera looks down its local -Z with
// +Y up (right-handed, as glm builds it).

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace tumbla {

enum class Projection { Perspective, Orthographic };

struct Camera {
    Projection projection = Projection::Perspective;
    float fieldOfView = 60.0f;      // vertical, degrees (perspective)
    float orthographicSize = 5.0f;  // half the view height in world units (orthographic)
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec4 clearColor{0.1f, 0.1f, 0.12f, 1.0f};
};

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, -1.0f};  // unit length
};

namespace camera {

glm::mat4 ViewMatrix(const Camera& camera);
glm::mat4 ProjectionMatrix(const Camera& camera, glm::vec2 viewportSize);
glm::vec3 Forward(const Camera& camera);

// World point -> (screen x, screen y, depth along forward).
glm::vec3 WorldToScreenPoint(const Camera& camera, glm::vec2 viewportSize, glm::vec3 world);
// (screen x, screen y, depth along forward) -> world point.
glm::vec3 ScreenToWorldPoint(const Camera& camera, glm::vec2 viewportSize, glm::vec3 screen);
// Ray from the near plane through a screen point.
Ray ScreenPointToRay(const Camera& camera, glm::vec2 viewportSize, glm::vec2 screen);
// Viewport point (0..1 on both axes, bottom-left origin) -> ray.
Ray ViewportPointToRay(const Camera& camera, glm::vec2 viewportSize, glm::vec2 viewport);

// Builds a rotation that looks from `eye` to `target` with +Y up.
glm::quat LookRotation(glm::vec3 eye, glm::vec3 target, glm::vec3 up = {0.0f, 1.0f, 0.0f});

}  // namespace camera
}  // namespace tumbla
