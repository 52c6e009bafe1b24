/*
 * Exercises the world's frame loop, object lifetime, hierarchy, component search, time, contacts,
 * handles and the queue that carries work to the main thread. Where order matters, a test steps
 * the host and compares a journal with the expected calls. Two rules recur. Awake and OnEnable run
 * as soon as an active object gets a component, unless a batch is open, while Start waits for a
 * frame. Destruction is only requested, and the object stays valid until it is swept during a
 * step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "CoreTestSupport.h"
#include "support/TestSupport.h"

namespace tumbla {
using test::Journal;
using test::Recorder;

namespace {
// Gives the first occurrence. A missing entry yields SIZE_MAX, larger than every real index, so a
// less-than check fails when the event on its left never happened.
size_t IndexOf(const Journal& j, const std::string& entry) {
    auto it = std::find(j.begin(), j.end(), entry);
    return it == j.end() ? SIZE_MAX : static_cast<size_t>(it - j.begin());
}
}  // namespace

TEST(World, StartRunsOnceAfterAllAwakesAndBeforeFirstUpdate) {
    TestHost host;
    World& world = host.GetWorld();
    Journal j;
    GameObject& a = world.CreateObject("a");
    world.BeginBatch();  // as a template/scene load does
    a.AddComponent<Recorder>(&j, "a").logUpdates = true;
    GameObject& b = world.CreateObject("b", &a.transform);
    b.AddComponent<Recorder>(&j, "b").logUpdates = true;
    EXPECT_TRUE(j.empty()) << "no hook may run before the batch ends";
    world.EndBatch();
    host.StepFrames(3);
    // The component on a was added first, so this would fail if each component were awoken and
    // started in turn.
    EXPECT_LT(IndexOf(j, "b.Awake"), IndexOf(j, "a.Start"));
    EXPECT_LT(IndexOf(j, "a.Start"), IndexOf(j, "a.Update"));
    EXPECT_LT(IndexOf(j, "b.Start"), IndexOf(j, "a.Update"));
    EXPECT_EQ(std::count(j.begin(), j.end(), "a.Start"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "a.Update"), 3);
    EXPECT_LT(IndexOf(j, "a.Update"), IndexOf(j, "a.LateUpdate"));
}

TEST(World, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        Journal* j = nullptr;
        void Update() override {
            if (done) return;
            done = true;
            // Awake and OnEnable run inside AddComponent, before logUpdates is set and before the
            // next line writes its entry.
            Owner().GetWorld().CreateObject("late").AddComponent<Recorder>(j, "late").logUpdates = true;
            j->push_back("spawned");
        }
        bool done = false;
    };
    TestHost host;
    Journal j;
    host.GetWorld().CreateObject("s").AddComponent<Spawner>().j = &j;
    host.Step();
    EXPECT_EQ(j, (Journal{"late.Awake", "late.OnEnable", "spawned"})) << "Awake/OnEnable at creation";
    host.Step();
    EXPECT_EQ(j.back(), "late.LateUpdate");
    // Indexes 0 to 2 are the entries checked above, so Start comes first in the second frame,
    // before Update and LateUpdate.
    EXPECT_EQ(j[3], "late.Start");
}

TEST(World, DestroyedDuringUpdateIsGoneNextFrameWithItsChildren) {
    struct Killer : Component {
        ObjectHandle victim;
        bool sawVictimAfterDestroy = false;
        void Update() override {
            if (GameObject* v = victim.Get()) {
                Owner().GetWorld().Destroy(*v);
                sawVictimAfterDestroy = victim.Get() != nullptr;
            }
        }
    };
    TestHost host;
    World& world = host.GetWorld();
    Journal j;
    GameObject& parent = world.CreateObject("parent");
    parent.AddComponent<Recorder>(&j, "parent");
    GameObject& child = world.CreateObject("child", &parent.transform);
    child.AddComponent<Recorder>(&j, "child");
    // Handles are taken now because the references dangle after the sweep; a handle merely returns
    // null.
    ObjectHandle parentHandle = parent.Handle(), childHandle = child.Handle();
    auto childRecorder = ComponentRef<Recorder>::From(child.GetComponent<Recorder>());
    world.CreateObject("killer").AddComponent<Killer>().victim = parentHandle;
    size_t before = world.ObjectCount();

    host.Step();
    EXPECT_EQ(parentHandle.Get(), nullptr);
    EXPECT_EQ(childHandle.Get(), nullptr);
    EXPECT_FALSE(childRecorder);
    // Only the killer remains of the three objects: the child goes with its parent though only the
    // parent was named.
    EXPECT_EQ(world.ObjectCount(), before - 2);
    EXPECT_LT(IndexOf(j, "child.OnDisable"), IndexOf(j, "child.OnDestroy"));
    EXPECT_NE(IndexOf(j, "parent.OnDestroy"), SIZE_MAX);
    // A new object reusing the slot does not revive the old handle.
    GameObject& fresh = world.CreateObject("fresh");
    // A handle must compare more than the slot index, or it would now resolve to fresh.
    EXPECT_EQ(parentHandle.Get(), nullptr);
    EXPECT_EQ(fresh.Handle().Get(), &fresh);
}

TEST(World, ObjectStaysResolvableUntilTheSweep) {
    TestHost host;
    World& world = host.GetWorld();
    GameObject& o = world.CreateObject("o");
    ObjectHandle h = o.Handle();
    world.Destroy(o);
    world.Destroy(o);  // twice is harmless
    // Destroy only marks the object, so the second call finds it already marked and its memory is
    // still valid here.
    EXPECT_EQ(h.Get(), &o);
    EXPECT_TRUE(o.IsDestroyRequested());
    host.Step();
    EXPECT_EQ(h.Get(), nullptr);
}

TEST(World, ChildrenFollowTheirParentsActivation) {
    TestHost host;
    World& world = host.GetWorld();
    Journal j;
    GameObject& root = world.CreateObject("root");
    GameObject& mid = world.CreateObject("mid", &root.transform);
    GameObject& leaf = world.CreateObject("leaf", &mid.transform);
    leaf.AddComponent<Recorder>(&j, "leaf");
    host.Step();
    j.clear();

    root.SetActive(false);
    EXPECT_EQ(j, (Journal{"leaf.OnDisable"}));
    // ActiveSelf is the object's own flag, which switching an ancestor off leaves alone;
    // ActiveInHierarchy also needs every ancestor active.
    EXPECT_TRUE(leaf.ActiveSelf());
    EXPECT_FALSE(leaf.ActiveInHierarchy());

    // No entry follows, as the leaf is already disabled through root; hooks fire only when the
    // effective state changes.
    mid.SetActive(false);
    root.SetActive(true);  // mid still off: the leaf stays disabled
    EXPECT_EQ(j, (Journal{"leaf.OnDisable"}));
    mid.SetActive(true);
    EXPECT_EQ(j, (Journal{"leaf.OnDisable", "leaf.OnEnable"}));

    // Moving under an inactive parent disables; moving out enables again.
    GameObject& off = world.CreateObject("off");
    off.SetActive(false);
    leaf.transform.SetParent(&off.transform);
    leaf.transform.SetParent(nullptr);
    EXPECT_EQ(j, (Journal{"leaf.OnDisable", "leaf.OnEnable", "leaf.OnDisable", "leaf.OnEnable"}));
}

TEST(World, InactiveObjectAwakesOnlyWhenFirstActivated) {
    TestHost host;
    World& world = host.GetWorld();
    Journal j;
    GameObject& o = world.CreateObject("o");
    // Must come before AddComponent, which would otherwise run Awake at once.
    o.SetActive(false);
    Recorder& r = o.AddComponent<Recorder>(&j, "o");
    host.Step();
    EXPECT_TRUE(j.empty());
    o.SetActive(true);
    EXPECT_EQ(j, (Journal{"o.Awake", "o.OnEnable"}));
    host.Step();
    // The update count starts with this frame; the step taken while inactive did not add to it.
    EXPECT_EQ(r.updates, 1);
    r.SetEnabled(false);
    host.Step();
    EXPECT_EQ(r.updates, 1);
    EXPECT_EQ(j.back(), "o.OnDisable");
}

TEST(World, SiblingOrderCanBeChanged) {
    TestHost host;
    World& world = host.GetWorld();
    GameObject& p = world.CreateObject("p");
    for (const char* n : {"a", "b", "c"}) world.CreateObject(n, &p.transform);
    auto names = [&] {
        std::string s;
        for (Transform* c : p.transform.Children()) s += c->Owner().name;
        return s;
    };
    EXPECT_EQ(names(), "abc");
    p.transform.FindChild("c")->SetAsFirstSibling();
    EXPECT_EQ(names(), "cab");
    // An index past the end means last, so c moves from the front of cab to the back.
    p.transform.FindChild("c")->SetSiblingIndex(99);  // clamped
    EXPECT_EQ(names(), "abc");
    // The index counts after removal: without a the list is bc, and position 1 gives bac.
    p.transform.FindChild("a")->SetSiblingIndex(1);
    EXPECT_EQ(names(), "bac");
    EXPECT_EQ(p.transform.FindChild("c")->GetSiblingIndex(), 2);
    EXPECT_EQ(p.transform.GetChild(0)->Owner().name, "b");
    EXPECT_EQ(p.transform.GetChild(3), nullptr);
}

TEST(World, FindsByPathAndRefusesCycles) {
    test::LogCapture log;
    log.Expect("re-parenting refused");
    TestHost host;
    World& world = host.GetWorld();
    GameObject& a = world.CreateObject("a");
    GameObject& b = world.CreateObject("b", &a.transform);
    GameObject& c = world.CreateObject("c", &b.transform);
    EXPECT_EQ(a.transform.Find("b/c"), &c.transform);
    EXPECT_EQ(a.transform.Find("b/x"), nullptr);
    EXPECT_EQ(a.transform.Find(""), &a.transform);
    EXPECT_EQ(world.Find("a/b/c"), &c);
    // A bare name is searched at any depth, while a name with slashes is followed from the top
    // level.
    EXPECT_EQ(world.Find("c"), &c);
    EXPECT_EQ(c.transform.HierarchyPath(), "a/b/c");
    // Attaching a below its own descendant would make a loop that no walk to the root could leave,
    // so SetParent returns false and the parent stays null.
    EXPECT_FALSE(a.transform.SetParent(&c.transform));
    EXPECT_FALSE(a.transform.SetParent(&a.transform));
    EXPECT_EQ(a.transform.Parent(), nullptr);
    b.SetActive(false);
    EXPECT_EQ(world.Find("c"), nullptr) << "name search skips inactive objects";
    EXPECT_EQ(world.Find("a/b/c"), &c) << "path search does not";
}

TEST(World, SetParentKeepsWorldPoseOrLocalPose) {
    TestHost host;
    World& world = host.GetWorld();
    GameObject& p = world.CreateObject("p");
    p.transform.SetLocalPosition({10, 0, 0});
    p.transform.SetLocalEulerAngles({0, 90, 0});
    p.transform.SetLocalScale(glm::vec3(2.0f));
    GameObject& o = world.CreateObject("o");
    o.transform.SetLocalPosition({1, 2, 3});

    o.transform.SetParent(&p.transform, ParentMode::KeepWorldPose);
    glm::vec3 w = o.transform.Position();
    EXPECT_NEAR(w.x, 1, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    EXPECT_NEAR(w.z, 3, 1e-4);
    // World scale stays 1 under a parent scaled by 2, so the local scale must have become 0.5.
    EXPECT_NEAR(o.transform.LossyScale().x, 1, 1e-5);

    // Without a parent, local and world pose are the same, so o is back at local (1,2,3) before
    // the other mode is tried.
    o.transform.SetParent(nullptr, ParentMode::KeepWorldPose);
    o.transform.SetParent(&p.transform, ParentMode::KeepLocalPose);
    EXPECT_NEAR(o.transform.LocalPosition().x, 1, 1e-4);
    // rotated 90 degrees about y and scaled 2: local (1,2,3) -> (10+6, 4, -2)
    w = o.transform.Position();
    EXPECT_NEAR(w.x, 16, 1e-3);
    EXPECT_NEAR(w.y, 4, 1e-3);
    EXPECT_NEAR(w.z, -2, 1e-3);
}

TEST(World, ComponentsAreFoundByTypeInChildrenAndParents) {
    struct Marker : Component {};
    TestHost host;
    World& world = host.GetWorld();
    GameObject& root = world.CreateObject("root");
    GameObject& child = world.CreateObject("child", &root.transform);
    GameObject& grand = world.CreateObject("grand", &child.transform);
    Marker& m = grand.AddComponent<Marker>();
    Recorder& r = root.AddComponent<Recorder>();
    EXPECT_EQ(root.GetComponentInChildren<Marker>(), &m);
    EXPECT_EQ(grand.GetComponentInParent<Recorder>(), &r);
    EXPECT_EQ(child.GetComponent<Marker>(), nullptr);
    child.SetActive(false);
    // The marker's own object is still switched on, but its parent is not, and the default search
    // goes by the state in the hierarchy.
    EXPECT_EQ(root.GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Marker>(IncludeInactive::Yes), &m);
    std::vector<Component*> all;
    world.FindComponents<Component>(all, IncludeInactive::Yes);
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(&grand.GetOrAddComponent<Marker>(), &m);
}

TEST(World, DestroyingOneComponentKeepsTheObject) {
    TestHost host;
    World& world = host.GetWorld();
    Journal j;
    GameObject& o = world.CreateObject("o");
    Recorder& r = o.AddComponent<Recorder>(&j, "r");
    auto ref = ComponentRef<Recorder>::From(&r);
    host.Step();
    world.Destroy(r);
    EXPECT_TRUE(ref);
    host.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.Components().size(), 0u);
    EXPECT_EQ(o.Handle().Get(), &o);
    EXPECT_EQ(j.back(), "r.OnDestroy");
}

TEST(World, PauseAndQuitReachEveryLiveComponentInCreationOrderThenTheLoopStops) {
    TestHost host;
    World& world = host.GetWorld();
    Journal j;
    world.CreateObject("a").AddComponent<Recorder>(&j, "a");
    GameObject& b = world.CreateObject("b");
    b.AddComponent<Recorder>(&j, "b");
    host.Step();
    b.SetActive(false);  // inactive but awoken components are told too
    j.clear();
    host.Host().RequestPause(true);
    host.Step();
    host.Host().RequestPause(true);  // already paused: nothing new
    host.Step();
    // Both requests wait for the same step, and the resume is delivered before the quit.
    host.Host().RequestPause(false);
    host.Host().RequestQuit();
    host.Step();
    EXPECT_EQ(j, (Journal{"a.Pause", "b.Pause", "a.Resume", "b.Resume", "a.Quit", "b.Quit"}));
    EXPECT_TRUE(host.Host().HasQuit());
    int64_t frames = world.time.frameCount;
    host.Step();
    // After quitting, a step returns without advancing the frame count.
    EXPECT_EQ(world.time.frameCount, frames);
}

TEST(World, FixedStepsAccumulateAndHooksRunAfterFixedUpdate) {
    TestHost host;
    World& world = host.GetWorld();
    Journal j;
    struct Fixed : Component {
        Journal* j = nullptr;
        void FixedUpdate() override { j->push_back("FixedUpdate"); }
    };
    world.CreateObject("o").AddComponent<Fixed>().j = &j;
    // The first callback gets the step length after FixedUpdate has run, and the second follows
    // it, as the journal below shows.
    world.AddFixedStepHook([&](float dt) { j.push_back(dt == world.time.fixedDeltaTime ? "step" : "bad dt"); },
                           [&] { j.push_back("deliver"); });
    host.Step(1.0f / 120.0f);  // half a step: nothing
    EXPECT_TRUE(j.empty());
    host.Step(1.0f / 120.0f);
    EXPECT_EQ(j, (Journal{"FixedUpdate", "step", "deliver"}));
    j.clear();
    host.Step(1.0f);  // 60 steps due; the guard allows 5
    EXPECT_EQ(std::count(j.begin(), j.end(), "step"), world.time.maxFixedStepsPerFrame);
    // The 55 steps beyond the limit are dropped, not carried over: less than one step remains in
    // the accumulator.
    EXPECT_LT(world.time.fixedAccumulator, world.time.fixedDeltaTime);
    j.clear();
    Time::SetTimeScale(0.0f);
    host.StepFrames(10);
    EXPECT_TRUE(j.empty()) << "time scale 0 stops fixed steps";
    EXPECT_EQ(world.time.deltaTime, 0.0f);
    EXPECT_GT(world.time.unscaledDeltaTime, 0.0f);
}

TEST(World, TimeAdvancesScaledAndUnscaled) {
    TestHost host;
    World& world = host.GetWorld();
    host.StepFrames(60, 0.5f / 60.0f);
    Time::SetTimeScale(2.0f);
    host.StepFrames(60, 0.5f / 60.0f);
    // Half a second at scale 1 plus half a second at scale 2 gives 0.5 + 1.0 game seconds; real
    // time ignores the scale and gives 1.0.
    EXPECT_NEAR(Time::GameTime(), 1.5, 1e-5);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 1.0, 1e-5);
    EXPECT_EQ(Time::FrameCount(), 120);
    Time::SetTimeScale(-1.0f);  // refused
    EXPECT_EQ(world.time.timeScale, 2.0f);
}

TEST(World, PollersAndMainThreadQueueRunAtFrameStart) {
    TestHost host;
    World& world = host.GetWorld();
    Journal j;
    World::HookId id = world.AddFramePoller([&] { j.push_back("poll"); });
    // The worker only enqueues; the journal is written when the world drains the queue during the
    // step, so no lock is needed around it.
    std::thread worker([&] { world.MainQueue().Enqueue([&] { j.push_back("queued"); }); });
    worker.join();
    world.CreateObject("o").AddComponent<Recorder>(&j, "o").logUpdates = true;
    // Removes the Awake and OnEnable entries that AddComponent has just written.
    j.clear();
    host.Step();
    EXPECT_EQ(j, (Journal{"queued", "poll", "o.Start", "o.Update", "o.LateUpdate"}));
    world.RemoveHook(id);
    j.clear();
    host.Step();
    // The queued callback was used up by the first step, and removing the hook by its id ended the
    // polling.
    EXPECT_EQ(j, (Journal{"o.Update", "o.LateUpdate"}));
}

TEST(World, HooksMayRestructureTheTreeWhileItIsWalked) {
    // OnDisable of each child re-parents its sibling and destroys itself.
    struct Meddler : Component {
        ObjectHandle other;
        void OnDisable() override {
            // For a this moves b out of the very child list that the deactivation of p is walking,
            // which the walk has to survive.
            if (GameObject* o = other.Get()) o->transform.SetParent(nullptr);
            Owner().GetWorld().Destroy(Owner());
        }
    };
    TestHost host;
    World& world = host.GetWorld();
    GameObject& p = world.CreateObject("p");
    GameObject& a = world.CreateObject("a", &p.transform);
    GameObject& b = world.CreateObject("b", &p.transform);
    a.AddComponent<Meddler>().other = b.Handle();
    b.AddComponent<Meddler>().other = a.Handle();
    p.SetActive(false);
    host.Step();
    // a was disabled and destroyed; b was moved out (to an active root) first,
    // so it never became disabled and survives.
    EXPECT_EQ(p.transform.ChildCount(), 0);
    EXPECT_EQ(world.ObjectCount(), 2u);
    EXPECT_EQ(b.transform.Parent(), nullptr);
    EXPECT_TRUE(b.GetComponent<Meddler>()->IsActiveAndEnabled());
}

TEST(World, ContactsReachActiveComponentsOfTheObject) {
    struct Toucher : Component {
        int enters = 0;
        ObjectHandle last;
        void OnTriggerEnter(ObjectHandle other, const CollisionInfo&) override {
            ++enters;
            last = other;
        }
    };
    TestHost host;
    World& world = host.GetWorld();
    GameObject& a = world.CreateObject("a");
    GameObject& b = world.CreateObject("b");
    Toucher& t = a.AddComponent<Toucher>();
    // The first handle receives the call and the second arrives as other; disabling the component
    // makes the second dispatch pass it by.
    world.DispatchContact(ContactKind::TriggerEnter, a.Handle(), b.Handle(), {});
    t.SetEnabled(false);
    world.DispatchContact(ContactKind::TriggerEnter, a.Handle(), b.Handle(), {});
    EXPECT_EQ(t.enters, 1);
    EXPECT_EQ(t.last, b.Handle());
}

TEST(RectTransform, ComputesRectFromAnchorsPivotAndSize) {
    RectTransform::Rect parent{{0, 0}, {100, 200}};
    RectTransform stretched;
    stretched.anchorMin = {0, 0};
    stretched.anchorMax = {1, 1};
    stretched.sizeDelta = {-20, -20};
    // Anchors from 0 to 1 span the full 100 by 200; the size delta of -20 leaves 80 by 180,
    // centred, which puts the minimum at (10,10).
    RectTransform::Rect r = stretched.Compute(parent);
    EXPECT_EQ(r.min, glm::vec2(10, 10));
    EXPECT_EQ(r.size, glm::vec2(80, 180));
    RectTransform corner;  // anchored at the top right, pivot at its own top right
    corner.anchorMin = corner.anchorMax = corner.pivot = {1, 1};
    corner.sizeDelta = {30, 40};
    corner.anchoredPosition = {-5, -5};
    // The anchor is at (100,200) and the offset moves the pivot to (95,195); with the pivot at the
    // top right, subtracting the size (30,40) gives (65,155).
    r = corner.Compute(parent);
    EXPECT_EQ(r.min, glm::vec2(65, 155));
}

}  // namespace tumbla

namespace tumbla {

TEST(ObjectHandle, StaleHandlesNeverMatchReusedSlotsOrLaterWorlds) {
    ObjectHandle fromOldWorld;
    {
        TestHost host;
        fromOldWorld = host.GetWorld().CreateObject("old").Handle();
        EXPECT_TRUE(fromOldWorld);
    }
    EXPECT_EQ(fromOldWorld.Get(), nullptr) << "no world at all";
    TestHost host;
    World& world = host.GetWorld();
    GameObject& first = world.CreateObject("new");
    // An index alone cannot tell the two objects apart, which makes this the case where a stale
    // handle could wrongly resolve.
    EXPECT_EQ(first.Handle().index, fromOldWorld.index) << "same slot index in the new world";
    EXPECT_EQ(fromOldWorld.Get(), nullptr);
    EXPECT_EQ(ObjectHandle{}.Get(), nullptr);
    // Many lives of one slot: only the newest handle resolves.
    std::vector<ObjectHandle> old;
    for (int i = 0; i < 100; ++i) {
        GameObject& o = world.CreateObject("cycle");
        old.push_back(o.Handle());
        world.Destroy(o);
        // The step sweeps the object and frees its slot, so the next round can reuse it under a
        // new handle.
        host.Step();
    }
    GameObject& last = world.CreateObject("last");
    for (ObjectHandle h : old) EXPECT_EQ(h.Get(), nullptr);
    EXPECT_EQ(last.Handle().Get(), &last);
}

}  // namespace tumbla

namespace tumbla {

TEST(MainThreadQueue, CallbacksFromManyThreadsRunOnceEachInTheNextDrain) {
    MainThreadQueue queue;
    int ran = 0;  // touched only by the draining thread
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) queue.Enqueue([&] { ++ran; });
        });
    }
    // All threads must finish before the drain, or its count would depend on timing.
    for (auto& th : threads) th.join();
    // A callback queued while draining waits for the next drain.
    queue.Enqueue([&] { queue.Enqueue([&] { ran += 1000; }); });
    // 4 x 500 callbacks plus the outer one make 2001; ran is only 2000 because the inner callback
    // went into the next batch, which then adds 1000.
    EXPECT_EQ(queue.Drain(), 2001u);
    EXPECT_EQ(ran, 2000);
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(ran, 3000);
}

}  // namespace tumbla
