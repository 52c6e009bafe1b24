/*
 * Follows effects from being played, through their timed life, back into the object pool. The
 * tests play effects through TNEffectSystem, step the host and look at where the object sits,
 * whether it is active and how many instances its pool holds. Groups, which restart an old effect
 * instead of adding one, and effects set off by contacts are checked by counting how often an
 * object was enabled. The fixture writes the templates into a temporary asset directory before the
 * first effect is played.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/AppHost.h"
#include "engine/core/Template.h"
#include "engine/framework/ObjectPoolManager.h"
#include "game/effects/EffectComponents.h"
#include "game/effects/TNEffect.h"
#include "game/effects/TNEffectSystem.h"
#include "game/effects/TNTrigerEffect.h"
#include "support/TestSupport.h"

namespace tumbla {

namespace {

// 30 frames make up the 0.5 s of the "spark" effect, so 29 frames are just short of it.
constexpr float kDt = 1.0f / 60.0f;

// Counts how often its object came alive: a restart shows as one more.
struct EnableCounter : Component {
    int enables = 0;
    void OnEnable() override { ++enables; }
};

// Holds one effect system on an object named "Effects", which is the container for effects played
// at a position. Static pools, registered types and loaded resources outlive a world, so TearDown
// clears them.
class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TUMBLA_ASSET_DIR")) previousAssets = old;
        setenv("TUMBLA_ASSET_DIR", assets.Path().c_str(), 1);
        Resources::ResetForTests();
        RegisterEffectComponents();
        // Makes the counter available to the templates by name, next to the real effect
        // components.
        ComponentRegistry::Register<EnableCounter>("EnableCounter");
        // The object name and the pool name are deliberately not "spark", to show that the system
        // sets both when it plays the effect.
        Write("effect/spark.json", R"({"name": "SparkTemplate", "components": [
            {"type": "TNEffect", "fields": {"timeLength": 0.5, "poolName": "wrong"}},
            {"type": "EnableCounter"}]})");
        Write("effect/plain.json", R"({"name": "plain"})");
        system = &world().CreateObject("Effects").AddComponent<TNEffectSystem>();
    }
    void TearDown() override {
        ObjectPoolManager::ResetForTests();
        ComponentRegistry::ResetForTests();
        setenv("TUMBLA_ASSET_DIR", previousAssets.c_str(), 1);
        Resources::ResetForTests();
    }
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::path p = assets.Path() / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    World& world() { return host.GetWorld(); }
    // Counts the instances waiting in a pool, not those in play.
    static size_t Parked(const char* pool) { return ObjectPoolManager::Instance().AvailableCount(pool); }
    // Recycled means both switched off and hung under the pool's root; a merely hidden effect does
    // not count.
    static bool InPool(const GameObject& obj) {
        return !obj.ActiveSelf() && obj.transform.Parent() == &ObjectPoolManager::PoolRootObject()->transform;
    }

    test::TempDir assets;
    std::string previousAssets;
    test::LogCapture log;
    TestHost host;
    TNEffectSystem* system = nullptr;
};

}  // namespace

TEST_F(EffectsTest, PlayedEffectStandsUnderTheContainerAtThePosition) {
    system->OwnerTransform().SetPosition({1.0f, 2.0f, 3.0f});
    // The container is moved and scaled to show that the position given is a world position, while
    // the local scale is 1 whatever the parent's scale.
    system->OwnerTransform().SetLocalScale(glm::vec3(2.0f));
    TNEffect* effect = system->PlayEffect("spark", {5.0f, 6.0f, 7.0f});
    ASSERT_TRUE(effect);
    GameObject& obj = effect->Owner();
    EXPECT_EQ(obj.transform.Parent(), &system->OwnerTransform());
    EXPECT_EQ(obj.name, "spark");
    EXPECT_EQ(effect->poolName, "spark");  // recycles into the pool it came from, not the template's "wrong"
    EXPECT_NEAR(glm::distance(obj.transform.Position(), glm::vec3(5.0f, 6.0f, 7.0f)), 0.0f, 1e-5);
    EXPECT_EQ(obj.transform.LocalScale(), glm::vec3(1.0f));
    EXPECT_TRUE(effect->IsPlaying());

    GameObject& other = world().CreateObject("Other");
    other.transform.SetPosition({-4.0f, 0.0f, 0.0f});
    // Given a transform instead of a position, the effect becomes its child and sits at its
    // origin.
    TNEffect* under = system->PlayEffect("spark", other.transform);
    ASSERT_TRUE(under);
    EXPECT_EQ(under->OwnerTransform().Parent(), &other.transform);
    EXPECT_EQ(under->OwnerTransform().LocalPosition(), glm::vec3(0.0f));
}

TEST_F(EffectsTest, EffectIsRecycledOnceExactlyAfterItsTime) {
    TNEffect* effect = system->PlayEffect("spark", {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(effect);
    GameObject& obj = effect->Owner();
    // Read while the effect is out, so its return shows as exactly one more.
    const size_t parkedWhilePlaying = Parked("spark");
    host.StepFrames(29, kDt);
    EXPECT_TRUE(obj.ActiveSelf()) << "recycled before 0.5 s";
    host.Step(kDt);
    EXPECT_TRUE(InPool(obj));
    EXPECT_EQ(Parked("spark"), parkedWhilePlaying + 1);
    // Far beyond the effect's time, to catch a second return of the same instance.
    host.StepFor(2.0, kDt);
    EXPECT_EQ(Parked("spark"), parkedWhilePlaying + 1);
    EXPECT_FALSE(log.Contains("already in pool"));
}

TEST_F(EffectsTest, PlayingAgainRestartsTheWaitAndDeInitStopsIt) {
    TNEffect* effect = system->PlayEffect("spark", {0.0f, 0.0f, 0.0f});
    GameObject& obj = effect->Owner();
    const size_t parked = Parked("spark");
    host.StepFrames(20, kDt);
    // The wait starts over at frame 20, so the effect ends at frame 50 and not at 30. The 29
    // frames below reach 49, where it must still be active.
    effect->Play();
    host.StepFrames(29, kDt);
    EXPECT_TRUE(obj.ActiveSelf());
    host.Step(kDt);
    EXPECT_TRUE(InPool(obj));
    EXPECT_EQ(Parked("spark"), parked + 1);

    TNEffect* again = system->PlayEffect("spark", {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(again, effect) << "the recycled instance is reused";
    // Cancels the wait without recycling: a second later the effect is still active, and giving it
    // back is left to the caller.
    again->DeInit();
    host.StepFor(1.0, kDt);
    EXPECT_TRUE(again->Owner().ActiveSelf());
}

TEST_F(EffectsTest, DeInitRecyclesEveryEffectOnceAndTheirTimersDoNotFireLater) {
    TNEffect* a = system->PlayEffect("spark", {0.0f, 0.0f, 0.0f});
    TNEffect* b = system->PlayEffect("spark", {1.0f, 0.0f, 0.0f});
    // Shares the container but is no effect, so the system's DeInit has to leave it in place.
    GameObject& keep = world().CreateObject("NotAnEffect", &system->OwnerTransform());
    const size_t parked = Parked("spark");
    system->DeInit();
    EXPECT_TRUE(InPool(a->Owner()));
    EXPECT_TRUE(InPool(b->Owner()));
    EXPECT_EQ(Parked("spark"), parked + 2);
    EXPECT_EQ(keep.transform.Parent(), &system->OwnerTransform());
    // Both waits would have ended by now; had they survived DeInit, the instances would be
    // returned a second time.
    host.StepFor(1.0, kDt);
    EXPECT_EQ(Parked("spark"), parked + 2);
    EXPECT_FALSE(log.Contains("already in pool"));
}

TEST_F(EffectsTest, MissingTemplateMissingTNEffectOrHiddenParentPlaysNothing) {
    log.Expect("no template at 'effect/nothing'");
    EXPECT_EQ(system->PlayEffect("nothing", {0.0f, 0.0f, 0.0f}), nullptr);
    const size_t before = Parked("plain");
    // Here an instance is taken before the missing TNEffect is noticed, and it must go back to the
    // pool instead of staying under the container.
    EXPECT_EQ(system->PlayEffect("plain", {0.0f, 0.0f, 0.0f}), nullptr);
    EXPECT_TRUE(log.Contains("has no TNEffect"));
    EXPECT_EQ(system->OwnerTransform().ChildCount(), 0);
    // A pool that held nothing before is filled to its initial size by the call, so the full size
    // shows that the instance was put back. A pool already filled must keep its count.
    EXPECT_EQ(Parked("plain"), before == 0 ? ObjectPoolManager::kInitialPoolSize : before);

    GameObject& hidden = world().CreateObject("HiddenPanel");
    hidden.SetActive(false);
    const size_t sparks = Parked("spark");
    // Under an inactive parent the effect is refused and its instance is again put back.
    EXPECT_EQ(system->PlayEffect("spark", hidden.transform), nullptr);
    EXPECT_EQ(hidden.transform.ChildCount(), 0);
    EXPECT_EQ(Parked("spark"), sparks == 0 ? ObjectPoolManager::kInitialPoolSize : sparks);
}

TEST_F(EffectsTest, GroupAtAPositionRestartsTheFirstOnceFull) {
    const glm::vec3 spot{3.0f, 0.0f, 0.0f};
    // A group is the same effect at the same spot, with at most 2 in play here. The first two
    // calls add instances; a third restarts the first one.
    TNEffect* first = system->PlayEffectInGroup("spark", spot, 2);
    TNEffect* second = system->PlayEffectInGroup("spark", spot, 2);
    ASSERT_TRUE(first && second && first != second);
    EXPECT_TRUE(system->PlayEffectInGroup("spark", {9.0f, 0.0f, 0.0f}, 2)) << "another spot is another group";
    // Taken as a baseline, because pooling and the first play may already have enabled the object.
    // The restart has to add exactly one.
    const int enables = first->GetComponent<EnableCounter>()->enables;
    host.StepFrames(20, kDt);

    EXPECT_EQ(system->PlayEffectInGroup("spark", spot, 2), first);
    EXPECT_EQ(first->GetComponent<EnableCounter>()->enables, enables + 1);
    EXPECT_EQ(system->OwnerTransform().ChildCount(), 3);
    // Restarted at 20 frames: its 0.5 s run again from there, so it outlives the second.
    host.StepFrames(10, kDt);
    EXPECT_TRUE(InPool(second->Owner()));
    EXPECT_TRUE(first->Owner().ActiveSelf());
    // The second effect ended at frame 30. The first was restarted at 20, so its 30 frames are
    // over at 50.
    host.StepFrames(20, kDt);
    EXPECT_TRUE(InPool(first->Owner()));
}

TEST_F(EffectsTest, GroupUnderAContainerMovesTheRestartedOneLast) {
    GameObject& box = world().CreateObject("Box");
    TNEffect* first = system->PlayEffectInGroup("spark", box.transform, 2);
    TNEffect* second = system->PlayEffectInGroup("spark", box.transform, 2);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->OwnerTransform().GetSiblingIndex(), 0);
    // Restarting moves the effect behind its siblings, so the order of the children remains the
    // order of play and the one in front is the oldest.
    EXPECT_EQ(system->PlayEffectInGroup("spark", box.transform, 2), first);
    EXPECT_EQ(box.transform.ChildCount(), 2);
    EXPECT_EQ(first->OwnerTransform().GetSiblingIndex(), 1);
    GameObject& empty = world().CreateObject("Empty");
    EXPECT_EQ(system->PlayEffectInGroup("spark", empty.transform, 0), nullptr) << "a group of 0 plays nothing";
}

TEST_F(EffectsTest, TriggerEffectRestartsOncePerEnter) {
    Write("board/collector.json", R"({"name": "Collector",
        "components": [{"type": "TNTrigerEffect", "fields": {"effects": ["Burst", "Missing"], "enterEffect": 0}}],
        "children": [{"name": "Burst", "components": [{"type": "EnableCounter"}]}]})");
    GameObject* collector = world().Instantiate(Resources::LoadTemplate("board/collector"));
    ASSERT_TRUE(collector);
    auto* trig = collector->GetComponent<TNTrigerEffect>();
    ASSERT_TRUE(trig);
    // "Missing" matches no child but keeps its slot, so the indices of the other effects do not
    // shift.
    ASSERT_EQ(trig->effects.size(), 2u);
    auto* burst = collector->transform.Find("Burst")->Owner().GetComponent<EnableCounter>();
    // Loading has already enabled the child, so the contacts are measured against this value.
    const int start = burst->enables;
    GameObject& coin = world().CreateObject("Token0");

    world().DispatchContact(ContactKind::TriggerEnter, collector->Handle(), coin.Handle(), {});
    EXPECT_EQ(burst->enables, start + 1);
    // Neither leaving the trigger nor a solid collision restarts the effect, so the count stays
    // where it was.
    world().DispatchContact(ContactKind::TriggerExit, collector->Handle(), coin.Handle(), {});
    world().DispatchContact(ContactKind::CollisionEnter, collector->Handle(), coin.Handle(), {});
    EXPECT_EQ(burst->enables, start + 1);
    world().DispatchContact(ContactKind::TriggerEnter, collector->Handle(), coin.Handle(), {});
    EXPECT_EQ(burst->enables, start + 2);
    EXPECT_TRUE(burst->Owner().ActiveSelf());

    // An empty slot is passed over, while an index beyond the list is logged; neither one restarts
    // "Burst".
    trig->ShowEffect(1);
    trig->ShowEffect(7);
    EXPECT_TRUE(log.Contains("has no effect 7"));
    EXPECT_EQ(burst->enables, start + 2);
}

}  // namespace tumbla
