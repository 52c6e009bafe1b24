// The effects that draw on UI images: the flow-light sweep and the click flash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/AppHost.h"
#include "engine/core/Template.h"
#include "engine/framework/ObjectPoolManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSprites.h"
#include "game/effects/EffectComponents.h"
#include "game/effects/TNImageEffect.h"
#include "game/effects/UIFlowLightInSA.h"
#include "support/TestSupport.h"

namespace tumbla {

namespace {

// Returns a pointer into the image's own parameter list, or null if the input was never set. Look
// it up again after each step rather than keeping it, since the list may change.
const glm::vec4* Input(const UiImage& image, const char* name) {
    for (const EffectParam& p : image.materialParams)
        if (p.name == name) return &p.value;
    return nullptr;
}

// Needs no asset files for its sprites, as the resolver makes them up. The resolver and the flow
// light's shared offsets are static, so TearDown resets them.
class EffectUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUiComponents();
        RegisterEffectComponents();
        // Every lookup succeeds with a sprite of that name: the test reads names.
        UiSprites::SetResolver([](const std::string& atlas, const std::string& name) {
            auto s = std::make_shared<Sprite>();
            s->atlasName = atlas;
            s->name = name;
            return SpritePtr(s);
        });
    }
    void TearDown() override {
        UIFlowLightInSA::ResetForTests();
        UiSprites::ResetForTests();
        ObjectPoolManager::ResetForTests();
        ComponentRegistry::ResetForTests();
    }
    UiImage& MakeImage(const char* name) {
        GameObject& obj = host.GetWorld().CreateObject(name);
        obj.AddRect();
        return obj.AddComponent<UiImage>();
    }

    test::LogCapture log;
    TestHost host;
};

}  // namespace

TEST_F(EffectUiTest, FlowLightFollowsTheSharedTimeline) {
    // speed 2: a sweep is 0.5 s. First sweep 0.3 -> 0.5 over 0.2 s, then a
    // first wait of 1 - 0.4 = 0.6 s, then sweeps of 0.5 s with waits of 1 s.
    UIFlowLightInSA::SetSharedOffsets(0.3f, 0.4f);
    UiImage& image = MakeImage("Button");
    auto& flow = image.Owner().AddComponent<UIFlowLightInSA>();
    flow.speed = 2.0f;
    flow.length = 0.9f;
    const float dt = 0.05f;
    // Frames are counted from the start of the test at 0.05 s each, so frame 18 is 0.90 s. The
    // first wait ended at 0.8 s, which puts the sweep at 0.1.
    struct Point {
        int frame;
        float moveTime;
    } timeline[] = {
        {2, 0.4f},    // 0.10 s: first sweep half-way
        {5, 0.5f},    // 0.25 s: first wait, band past the sprite
        {15, 0.5f},   // 0.75 s: still the first wait (ends at 0.8 s)
        {18, 0.1f},   // 0.90 s: the loop's sweep, from 0
        {25, 0.45f},  // 1.25 s
        {40, 0.5f},   // 2.00 s: the 1 s wait (1.3 s - 2.3 s)
        {50, 0.2f},   // 2.50 s: next sweep
    };
    int frame = 0;
    for (const Point& p : timeline) {
        // The frame counter carries on from point to point, so the timeline has to be in rising
        // order.
        for (; frame < p.frame; ++frame) host.Step(dt);
        EXPECT_NEAR(flow.MoveTime(), p.moveTime, 1e-3) << "frame " << p.frame;
        ASSERT_TRUE(Input(image, "_MoveTime"));
        EXPECT_NEAR(Input(image, "_MoveTime")->x, p.moveTime, 1e-3);
    }
    // The image had no material of its own, so the component gave it the shader.
    EXPECT_EQ(image.material, UIFlowLightInSA::kShader);
    EXPECT_FLOAT_EQ(Input(image, "_Lengthlitandlar")->x, 0.5f) << "length is clamped to 0.5";
    EXPECT_FLOAT_EQ(Input(image, "_MoveSpeed")->x, 2.0f);
    EXPECT_FLOAT_EQ(Input(image, "_Power")->x, 0.8f);
    EXPECT_EQ(*Input(image, "_FlowlightColor"), glm::vec4(1.0f));
}

TEST_F(EffectUiTest, FlowLightKeepsAnImagesOwnMaterialAndNeverSweepsAtSpeedZero) {
    UiImage& themed = MakeImage("Themed");
    themed.material = "Gray";
    themed.Owner().AddComponent<UIFlowLightInSA>();
    UiImage& still = MakeImage("Still");
    auto& parked = still.Owner().AddComponent<UIFlowLightInSA>();
    parked.speed = 0.0f;
    host.StepFrames(120, 1.0f / 60.0f);
    // An image with its own material keeps it but is still fed the sweep inputs.
    EXPECT_EQ(themed.material, "Gray");
    EXPECT_TRUE(Input(themed, "_MoveTime"));
    // A sweep lasts 1 / speed seconds, which has no value at speed 0. The band must stay at 0, and
    // no infinity may reach the shader.
    EXPECT_FLOAT_EQ(parked.MoveTime(), 0.0f);
    EXPECT_TRUE(std::isfinite(Input(still, "_MoveTime")->x));
}

TEST_F(EffectUiTest, ClickFlashShowsEachFrameOnceAndReturnsToItsPool) {
    // Numbers below ten are padded to two digits, to match the sprite names.
    EXPECT_EQ(TNImageEffect::FrameName(7), "click_fx_07");
    EXPECT_EQ(TNImageEffect::FrameName(12), "click_fx_12");

    test::TempDir assets;
    // This test alone in the fixture loads a template from disk, so it swaps the asset directory
    // itself and puts it back at the end.
    std::string previous = std::getenv("TUMBLA_ASSET_DIR") ? std::getenv("TUMBLA_ASSET_DIR") : "";
    setenv("TUMBLA_ASSET_DIR", assets.Path().c_str(), 1);
    Resources::ResetForTests();
    std::filesystem::create_directories(assets.Path() / "effect");
    std::ofstream(assets.Path() / "effect/click_fx.json") << R"({"name": "click_fx", "rect": {},
        "components": [{"type": "Image"}, {"type": "TNImageEffect", "fields": {"imgNum": 4, "poolName": "click_fx"}}]})";

    GameObject* fx = ObjectPoolManager::CreateObj("effect/click_fx", "click_fx");
    ASSERT_TRUE(fx);
    UiImage* image = fx->GetComponent<UiImage>();
    // Read after the instance was taken, so its return adds one.
    const size_t parked = ObjectPoolManager::Instance().AvailableCount("click_fx");
    // The first frame already shows before any step. Three steps then bring frames 02 to 04, which
    // makes up the 4 images of the template.
    std::vector<std::string> shown{image->GetSprite()->name};
    for (int i = 0; i < 3; ++i) {
        host.Step(1.0f / 60.0f);
        shown.push_back(image->GetSprite()->name);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"click_fx_01", "click_fx_02", "click_fx_03", "click_fx_04"}));
    EXPECT_EQ(image->GetSprite()->atlasName, TNImageEffect::kAtlas);
    EXPECT_TRUE(fx->ActiveSelf());
    // The last image has had its full frame by now, so this step recycles the object.
    host.Step(1.0f / 60.0f);
    EXPECT_FALSE(fx->ActiveSelf());
    EXPECT_EQ(ObjectPoolManager::Instance().AvailableCount("click_fx"), parked + 1);
    // A flash that kept counting while in the pool would be returned again here.
    host.StepFrames(30, 1.0f / 60.0f);
    EXPECT_EQ(ObjectPoolManager::Instance().AvailableCount("click_fx"), parked + 1);

    // Taken again, it flashes again from the first frame.
    GameObject* again = ObjectPoolManager::CreateObj("effect/click_fx", "click_fx");
    // The same instance comes back, so the image pointer from above still refers to the one being
    // shown.
    ASSERT_EQ(again, fx);
    EXPECT_EQ(image->GetSprite()->name, "click_fx_01");

    setenv("TUMBLA_ASSET_DIR", previous.c_str(), 1);
    Resources::ResetForTests();
}

}  // namespace tumbla
