/*
 * Checks the conversions between world and screen points and the choice of the main camera.
 * Cameras are loaded from JSON and found through SceneCamera::Main, which looks at the current
 * scene, so each test loads its scene before asking. Conversions depend on three things that may
 * change independently: the lens, the owner's transform and the global Screen size. Points are
 * compared within a tolerance, as the matrix work rounds.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "GraphicsTestScene.h"
#include "engine/core/World.h"
#include "engine/graphics/SceneCamera.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

using test::Node;

void ExpectNear(glm::vec3 a, glm::vec3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(SceneCamera, ScreenAndWorldPointsRoundTripThroughTheComponent) {
    test::GraphicsScene scene;
    // Has to follow the GraphicsScene, whose constructor resets Screen.
    Screen::SetSize({540, 960});
    struct Case {
        const char* projection;
        glm::vec3 worldPoint;
    };
    const Case cases[] = {
        {"perspective", {3.0f, 0.5f, -10.0f}},
        {"perspective", {-15.0f, 0.0f, 20.0f}},
        {"orthographic", {2.0f, 1.0f, -4.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projection);
        nlohmann::json camera = Node("Cam", {{{"type", "Camera"},
                                              {"fields",
                                               {{"projection", c.projection},
                                                {"fieldOfView", 50},
                                                {"orthographicSize", 20},
                                                {"near", 0.5},
                                                {"far", 300}}}}},
                                     {0, 40, 45});
        // Node writes only a position, so the rotation is added to the finished JSON. Tilting the
        // camera makes the round trip depend on its orientation too.
        camera["transform"]["rotation"] = {-40, 0, 0};
        scene.Load({camera});
        SceneCamera* cam = SceneCamera::Main();
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(cam->lens.projection,
                  std::string(c.projection) == "orthographic" ? Projection::Orthographic : Projection::Perspective);
        EXPECT_FLOAT_EQ(cam->lens.nearClip, 0.5f);

        glm::vec3 screen = cam->WorldToScreenPoint(c.worldPoint);
        EXPECT_GT(screen.z, 0.0f);  // in front of the camera
        // The z value from WorldToScreenPoint carries the depth, and without it the way back could
        // not tell points along one ray apart.
        ExpectNear(cam->ScreenToWorldPoint(screen), c.worldPoint, 1e-3f);

        // The ray through that screen point passes through the world point.
        Ray ray = cam->ScreenPointToRay(screen);
        glm::vec3 toPoint = c.worldPoint - ray.origin;
        // The dot product is the distance along the ray provided the direction has unit length.
        // The point at that distance must then be the world point itself, which works for both
        // projections although their rays start differently.
        float along = glm::dot(toPoint, ray.direction);
        ExpectNear(ray.origin + ray.direction * along, c.worldPoint, 1e-2f);
    }
}

TEST(SceneCamera, ConversionsFollowTheTransformAndTheScreenSize) {
    test::GraphicsScene scene;
    scene.Load({Node("Cam", {{{"type", "Camera"}}}, {0, 0, 10})});
    SceneCamera* cam = SceneCamera::Main();
    ASSERT_NE(cam, nullptr);
    Screen::SetSize({200, 400});
    // Straight ahead lands in the middle of whatever screen there is.
    glm::vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
    // The size was set after the camera was loaded, so the conversion must read it at call time:
    // half of 200 is 100 and half of 400 is 200.
    EXPECT_NEAR(centre.x, 100.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 200.0f, 1e-3f);
    // The depth is in world units: the camera stands at z = 10 and looks at the origin.
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    cam->OwnerTransform().SetPosition({5, 0, 10});
    // Moving the camera right shifts the fixed point left on screen, so a matrix cached from
    // before the move would fail here.
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, 0}).x, 100.0f);  // the camera moved right
}

TEST(SceneCamera, MainPrefersTheMainCameraTagThenDepthAndSkipsDisabledOnes) {
    test::GraphicsScene scene;
    nlohmann::json tagged = Node("Tagged", {{{"type", "Camera"}, {"fields", {{"depth", -5}}}}});
    tagged["tag"] = "MainCamera";
    scene.Load({Node("Low", {{{"type", "Camera"}, {"fields", {{"depth", 0}}}}}),
                Node("High", {{{"type", "Camera"}, {"fields", {{"depth", 3}}}}}), tagged});
    World& world = scene.GetWorld();
    // The tag wins although this camera has the lowest depth, -5 against 0 and 3.
    EXPECT_EQ(&SceneCamera::Main()->Owner(), world.Find("Tagged"));
    world.Find("Tagged")->SetActive(false);
    EXPECT_EQ(&SceneCamera::Main()->Owner(), world.Find("High"));
    // Here the component is disabled while its object stays active; either switch takes a camera
    // out of the choice.
    world.Find("High")->GetComponent<SceneCamera>()->SetEnabled(false);
    EXPECT_EQ(&SceneCamera::Main()->Owner(), world.Find("Low"));
    world.Find("Low")->SetActive(false);
    // With no usable camera the answer is null, so callers must be ready for it.
    EXPECT_EQ(SceneCamera::Main(), nullptr);
}

TEST(SceneCamera, BadClipPlanesFallBackToSafeValues) {
    test::GraphicsScene scene;
    test::LogCapture log;
    scene.Load({Node("Cam", {{{"type", "Camera"}, {"fields", {{"near", 5}, {"far", 1}, {"fieldOfView", "wide"}}}}})});
    SceneCamera* cam = SceneCamera::Main();
    ASSERT_NE(cam, nullptr);
    // A near plane of 5 lies beyond the far plane of 1. Both return to their defaults, as neither
    // value alone can be called the wrong one.
    EXPECT_FLOAT_EQ(cam->lens.nearClip, 0.3f);
    EXPECT_FLOAT_EQ(cam->lens.farClip, 1000.0f);
    // A text value is not converted; the default stays and the log names the field.
    EXPECT_FLOAT_EQ(cam->lens.fieldOfView, 60.0f);
    EXPECT_TRUE(log.Contains("fieldOfView"));
}

}  // namespace
}  // namespace tumbla
