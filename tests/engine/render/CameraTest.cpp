/*
 * Checks the conversions between world points, screen points and rays against each other, since a
 * round trip needs no hand-computed matrices. Cases() supplies two perspective cameras and an
 * orthographic one, each with its own viewport, and most tests loop over them with the case name
 * in the trace. Screen points carry x and y in pixels and, as z, the distance in front of the
 * camera along its forward axis. Separate tests pin down the directions of the axes, which a round
 * trip alone would not reveal if both conversions were flipped.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace tumbla {
namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

struct CameraCase {
    const char* name;
    Camera camera;
    glm::vec2 viewport;
};

std::vector<CameraCase> Cases() {
    Camera board;
    board.fieldOfView = 72.0f;
    board.position = {0, 62, 58};
    board.rotation = camera::LookRotation(board.position, {0, 0, -2});
    Camera tilted;
    tilted.fieldOfView = 35.0f;
    tilted.position = {3, -4, 10};
    tilted.rotation = glm::angleAxis(0.4f, glm::normalize(glm::vec3(1, 2, 0.5f)));
    Camera ortho;
    ortho.projection = Projection::Orthographic;
    ortho.orthographicSize = 8.0f;
    ortho.position = {0, 20, 0};
    // This camera looks straight down, parallel to the Y axis, so Y can't serve as the up
    // direction. Passing -Z settles which way the top of the screen points.
    ortho.rotation = camera::LookRotation(ortho.position, {0, 0, 0}, {0, 0, -1});
    return {{"board portrait", board, {540, 960}},
            {"tilted landscape", tilted, {1280, 720}},
            {"orthographic top-down", ortho, {750, 1334}}};
}

TEST(Camera, ScreenToWorldAndBackReturnsTheSameScreenPointAndDepth) {
    for (const CameraCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // The points cover a corner, the far corner of the viewport and a fractional position, at
        // depths from 0.5 to 90.
        for (glm::vec3 screen :
             {glm::vec3(0, 0, 5), glm::vec3(270, 480, 20), glm::vec3(c.viewport.x, c.viewport.y, 90),
              glm::vec3(12.5f, 700.25f, 0.5f)}) {
            glm::vec3 world = camera::ScreenToWorldPoint(c.camera, c.viewport, screen);
            glm::vec3 back = camera::WorldToScreenPoint(c.camera, c.viewport, world);
            ExpectNear(back, screen, 1e-2f);
        }
    }
}

TEST(Camera, WorldToScreenAndBackReturnsTheSameWorldPoint) {
    for (const CameraCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        for (glm::vec3 world : {glm::vec3(0, 0, 0), glm::vec3(-15, 1, 30), glm::vec3(18, 0.5f, -30)}) {
            glm::vec3 screen = camera::WorldToScreenPoint(c.camera, c.viewport, world);
            ExpectNear(camera::ScreenToWorldPoint(c.camera, c.viewport, screen), world, 1e-2f);
        }
    }
}

TEST(Camera, ScreenCentreLiesOnTheForwardAxisAtTheGivenDepth) {
    for (const CameraCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Half the viewport is the centre pixel, so the x and y offsets vanish and only 12 units
        // along the forward axis remain, for either projection.
        glm::vec3 world = camera::ScreenToWorldPoint(c.camera, c.viewport, {c.viewport * 0.5f, 12.0f});
        ExpectNear(world, c.camera.position + camera::Forward(c.camera) * 12.0f, 1e-3f);
    }
}

TEST(Camera, ScreenYGrowsUpwardsAndXToTheRight) {
    Camera cam;  // at the origin looking down -Z, +Y up
    glm::vec2 vp{400, 800};
    glm::vec3 up = camera::WorldToScreenPoint(cam, vp, {0, 1, -10});
    glm::vec3 right = camera::WorldToScreenPoint(cam, vp, {1, 0, -10});
    // The centre of a 400 by 800 viewport is (200, 400). A point above the axis must land over 400
    // in y, and one to the right over 200 in x. World z of -10 gives a positive depth of 10.
    EXPECT_GT(up.y, 400.0f);
    EXPECT_NEAR(up.x, 200.0f, 1e-3f);
    EXPECT_GT(right.x, 200.0f);
    EXPECT_NEAR(right.z, 10.0f, 1e-4f);
}

TEST(Camera, RaysPassThroughThePointsTheyWereCastAt) {
    for (const CameraCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        glm::vec3 right = c.camera.rotation * glm::vec3(1, 0, 0);
        // Placed 2 units off the axis, so that a ray which merely followed the forward direction
        // would miss it.
        glm::vec3 target = c.camera.position + camera::Forward(c.camera) * 20.0f + right * 2.0f;
        glm::vec3 screen = camera::WorldToScreenPoint(c.camera, c.viewport, target);
        Ray ray = camera::ScreenPointToRay(c.camera, c.viewport, glm::vec2(screen));
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // The direction has length 1, so this dot product is the distance along the ray to the
        // point nearest the target. It must be positive, or the target would lie behind the
        // origin.
        float t = glm::dot(target - ray.origin, ray.direction);
        EXPECT_GT(t, 0.0f);
        ExpectNear(ray.origin + ray.direction * t, target, 2e-2f);
        // Viewport coordinates are screen coordinates divided by the viewport size, so both calls
        // describe the same ray.
        Ray viaViewport = camera::ViewportPointToRay(c.camera, c.viewport, glm::vec2(screen) / c.viewport);
        ExpectNear(viaViewport.direction, ray.direction, 1e-4f);
    }
}

TEST(Camera, DegenerateViewportGivesFiniteResults) {
    Camera cam;
    // A zero width and height would turn the aspect ratio and the pixel mapping into divisions by
    // zero; the results must still be free of NaN and infinity.
    glm::vec3 w = camera::ScreenToWorldPoint(cam, {0, 0}, {10, 10, 5});
    EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z));
    glm::vec3 s = camera::WorldToScreenPoint(cam, {0, 0}, {0, 0, -5});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
}

}  // namespace
}  // namespace tumbla
