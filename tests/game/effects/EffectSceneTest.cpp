// The effects on real scene components: particle systems and renderers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/AppHost.h"
#include "engine/core/Template.h"
#include "engine/framework/ObjectPoolManager.h"
#include "engine/graphics/GraphicsComponents.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/Screen.h"
#include "engine/graphics/SpriteRenderer.h"
#include "game/effects/EffectComponents.h"
#include "game/effects/TNEffect.h"
#include "game/effects/TNEffectSystem.h"
#include "game/effects/TNTrigerEffect.h"
#include "game/effects/UIParticleScale.h"
#include "support/TestSupport.h"

namespace tumbla {

namespace {

// At this step 30 frames make the 0.5 s that the burst effect lasts.
constexpr float kDt = 1.0f / 60.0f;

// A burst of 10 that lives 0.2 s, in an effect that lasts 0.5 s.
constexpr const char* kBurst = R"({"name": "burst", "components": [
    {"type": "TNEffect", "fields": {"timeLength": 0.5}}],
  "children": [{"name": "Sparks", "components": [{"type": "ParticleSystem", "fields": {
    "duration": 0.1, "lifetime": 0.2, "startSize": 0.5, "endSize": 0.5, "speed": 4,
    "bursts": [{"time": 0, "count": 10}], "maxParticles": 10}}]}]})";

// Points the asset directory at a temporary one, so each test writes its templates as files and
// loads them through the normal path. The members are destroyed in reverse order, so the host and
// its world go before the log capture and the directory.
class EffectSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // getenv gives null for an unset variable, which must not be assigned to a string.
        if (const char* old = std::getenv("TUMBLA_ASSET_DIR")) previousAssets = old;
        setenv("TUMBLA_ASSET_DIR", assets.Path().c_str(), 1);
        // Has to follow the change of directory, here and in TearDown, so that templates are
        // looked up afresh in the new place.
        Resources::ResetForTests();
        RegisterGraphicsComponents();
        // The templates name their components by type, so the types must be registered before a
        // template is instantiated.
        RegisterEffectComponents();
        Write("effect/burst.json", kBurst);
    }
    void TearDown() override {
        ObjectPoolManager::ResetForTests();
        ComponentRegistry::ResetForTests();
        Screen::ResetForTests();
        setenv("TUMBLA_ASSET_DIR", previousAssets.c_str(), 1);
        Resources::ResetForTests();
    }
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::path p = assets.Path() / rel;
        // An ofstream does not create directories. The temporary stream below closes at the end of
        // its statement, so the file is complete when Write returns.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // Takes the path without its extension: what is written as "board/pin.json" is loaded as
    // "board/pin".
    GameObject* Load(const char* path) { return host.GetWorld().Instantiate(Resources::LoadTemplate(path)); }

    test::TempDir assets;
    std::string previousAssets;
    test::LogCapture log;
    TestHost host;
};

// Needs a direct child "Sparks" with a ParticleSystem; nothing is checked before the pointers are
// followed.
ParticleSystem& Sparks(GameObject& effect) {
    return *effect.transform.Find("Sparks")->Owner().GetComponent<ParticleSystem>();
}

}  // namespace

TEST_F(EffectSceneTest, ReusedEffectBurstsAgainEveryTimeItIsPlayed) {
    auto& system = host.GetWorld().CreateObject("Effects").AddComponent<TNEffectSystem>();
    TNEffect* first = system.PlayEffect("burst", {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(first);
    host.Step(kDt);
    EXPECT_EQ(Sparks(first->Owner()).ParticleCount(), 10);
    // Together with the step above this passes the effect's 0.5 s, so it has been recycled and is
    // inactive. Its particles, which live 0.2 s, ended well before that.
    host.StepFor(0.5, kDt);
    ASSERT_FALSE(first->Owner().ActiveSelf());

    TNEffect* again = system.PlayEffect("burst", {2.0f, 0.0f, 0.0f});
    ASSERT_EQ(again, first) << "same pooled instance";
    // At speed 4 a particle moves about 0.07 in one frame, so the new ones lie well within 0.5 of
    // the spot. One left from the first play would be about 2 away.
    host.Step(kDt);
    ParticleSystem& sparks = Sparks(again->Owner());
    ASSERT_EQ(sparks.ParticleCount(), 10);
    // Born at the new spot: nothing left over from the first play.
    for (const Particle& p : sparks.Particles()) EXPECT_LT(glm::distance(p.position, glm::vec3(2, 0, 0)), 0.5f);
}

TEST_F(EffectSceneTest, ShowEffectReplaysABurstThatHadEnded) {
    Write("board/pin.json", R"({"name": "Pin",
        "components": [{"type": "TNTrigerEffect", "fields": {"effects": ["Hit"]}}],
        "children": [{"name": "Hit", "children": [{"name": "Sparks", "components": [{"type": "ParticleSystem",
          "fields": {"duration": 0.1, "lifetime": 0.2, "bursts": [{"time": 0, "count": 6}]}}]}]}]})");
    // The system sits one level below "Hit", the child that the effect list names, so restarting
    // "Hit" has to reach down to it.
    GameObject* pin = Load("board/pin");
    ASSERT_TRUE(pin);
    GameObject& hit = pin->transform.Find("Hit")->Owner();
    // Lets the burst that plays on loading die out, so that the particles counted later can come
    // from ShowEffect alone.
    host.StepFor(0.5, kDt);
    ASSERT_EQ(Sparks(hit).ParticleCount(), 0);
    pin->GetComponent<TNTrigerEffect>()->ShowEffect(0);
    host.Step(kDt);
    EXPECT_EQ(Sparks(hit).ParticleCount(), 6);
}

TEST_F(EffectSceneTest, AutoSortShiftsOnlyItsLayerSoTheLowestIsTheBase) {
    Write("effect/stack.json", R"({"name": "Stack",
        "components": [{"type": "TNAutoSortLayer", "fields": {"layer": "Effect", "baseOrder": 100}},
                       {"type": "SpriteRenderer", "fields": {"sortingLayer": "Effect", "sortingOrder": 7}}],
        "children": [
          {"name": "Mesh", "components": [{"type": "MeshRenderer", "fields": {"sortingLayer": "Effect", "sortingOrder": 5}}]},
          {"name": "Off", "active": false, "components": [{"type": "ParticleSystem",
             "fields": {"sortingLayer": "Effect", "sortingOrder": 9, "playOnAwake": false}}]},
          {"name": "Board", "components": [{"type": "SpriteRenderer", "fields": {"sortingOrder": 3}}]}]})");
    // In layer "Effect" the orders are 5, 7 and 9. The lowest becomes the base, 5 to 100, so each
    // moves by 95 and the gaps stay: 7 becomes 102 and 9 becomes 104.
    GameObject* stack = Load("effect/stack");
    ASSERT_TRUE(stack);
    // An empty child name reaches the root itself, which carries the sprite with order 7.
    auto order = [&](const char* child) -> RendererSorting& {
        GameObject& o = stack->transform.Find(child)->Owner();
        if (auto* m = o.GetComponent<MeshRenderer>()) return m->sorting;
        if (auto* s = o.GetComponent<SpriteRenderer>()) return s->sorting;
        return o.GetComponent<ParticleSystem>()->sorting;
    };
    EXPECT_EQ(order("Mesh").sortingOrder, 100);
    EXPECT_EQ(order("").sortingOrder, 102);
    // An inactive child is shifted too, so it is in the right place once it is switched on.
    EXPECT_EQ(order("Off").sortingOrder, 104);
    // This sprite names no layer and so stays in "Default", where its order is left alone.
    EXPECT_EQ(order("Board").sortingOrder, 3);
    EXPECT_EQ(order("Board").sortingLayerName, "Default");
}

TEST_F(EffectSceneTest, ParticleScaleFollowsTheScreenShape) {
    EXPECT_NEAR(UIParticleScale::ScaleFor(750.0f, 1334.0f), 1.0f, 1e-6);
    // The scale is the width-to-height ratio divided by that of 750 x 1334. Twice the width at the
    // same height gives 2.
    EXPECT_NEAR(UIParticleScale::ScaleFor(1500.0f, 1334.0f), 2.0f, 1e-5);
    // 0.5625 / 0.56222 is about 1.0005; the tight tolerance tells this apart from a plain 1.
    EXPECT_NEAR(UIParticleScale::ScaleFor(540.0f, 960.0f), (540.0f / 960.0f) / (750.0f / 1334.0f), 1e-6);
    // A width of zero falls back to 1 instead of scaling the particles away.
    EXPECT_FLOAT_EQ(UIParticleScale::ScaleFor(0.0f, 960.0f), 1.0f);

    // Set before loading, so the component finds this shape and a scale of 2 when it starts.
    Screen::SetSize({1500.0f, 1334.0f});
    Write("effect/ui_glow.json", R"({"name": "Glow", "components": [{"type": "UIParticleScale"}],
        "children": [{"name": "Sparks", "transform": {"scale": [3, 3, 3]}, "components": [{"type": "ParticleSystem",
          "fields": {"startSize": 0.5, "endSize": 0.5, "speed": 4, "gravity": [0, 0, 0],
                     "bursts": [{"time": 0, "count": 4}]}}]}]})");
    GameObject* glow = Load("effect/ui_glow");
    ASSERT_TRUE(glow);
    host.Step(kDt);
    ParticleSystem& sparks = Sparks(*glow);
    // The scale multiplies what the template gives: 3 x 2 = 6 for the transform, and 0.5 x 2 = 1
    // for the start size.
    EXPECT_NEAR(sparks.OwnerTransform().LocalScale().x, 6.0f, 1e-4);
    EXPECT_NEAR(sparks.def.startSize, 1.0f, 1e-5);
    ASSERT_EQ(sparks.ParticleCount(), 4) << "the burst fires once, with the scaled definition";
    for (const Particle& p : sparks.Particles()) {
        EXPECT_NEAR(p.size, 1.0f, 1e-5);
        // Speed 4 x 2 = 8. The template turns gravity off and keeps start and end size equal, so a
        // step changes neither the velocity nor the size.
        EXPECT_NEAR(glm::length(p.velocity), 8.0f, 1e-3);
    }
}

}  // namespace tumbla
