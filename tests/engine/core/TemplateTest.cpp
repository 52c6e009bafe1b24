/*
 * Checks that JSON descriptions become live object trees and that scenes are loaded and switched.
 * Text is parsed into a template, and instantiating it creates the objects, resolves references
 * between them and only then runs the lifecycle hooks. Components are looked up by type name in a
 * global registry, which the fixture fills before each test and resets afterwards. File-based
 * tests write their own assets to a temporary folder, and the scene tests step the host until the
 * load has ended.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <fstream>
#include <thread>

#include "CoreTestSupport.h"
#include "engine/core/Template.h"
#include "support/TestSupport.h"

namespace tumbla {
using test::Journal;
using test::Recorder;

namespace {

// Reaches components through a global because the registry creates them from JSON, which leaves no
// constructor argument to pass a journal in. Null outside a fixture test.
Journal* gJournal = nullptr;

// Scene files are read on a worker thread: give it real time between frames.
bool StepUntilLoaded(TestHost& host, const std::function<bool()>& done) {
    // The limit keeps a load that never finishes from hanging the test: after 2000 frames, at
    // least two seconds of sleeping, it gives up.
    for (int i = 0; i < 2000 && !done(); ++i) {
        host.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// A serialized component: a speed and a reference to another object.
struct Spinner : Component {
    float speed = 0.0f;
    ObjectHandle target;
    ComponentRef<Spinner> buddy;
    std::string seenTargetAtAwake;
    void ReadFields(const nlohmann::json& f, const TemplateContext& ctx) override {
        // Absent keys keep the member defaults, so a component without fields is valid.
        speed = f.value("speed", 0.0f);
        // In a template the path starts below the root object, as in Hand/Finger under Arm; in a
        // scene it starts at a top-level object, as in Canvas/Panel.
        if (f.contains("target")) target = ctx.FindHandle(f["target"].get<std::string>());
        if (f.contains("buddy")) buddy = ctx.FindComponent<Spinner>(f["buddy"].get<std::string>());
    }
    void Awake() override {
        // Captured during Awake because a check after instantiation could not tell whether the
        // reference was already set when the hook ran.
        if (GameObject* t = target.Get()) seenTargetAtAwake = t->name;
        if (gJournal) gJournal->push_back(Owner().name + ".Awake");
    }
    void Start() override {
        if (gJournal) gJournal->push_back(Owner().name + ".Start");
    }
};

// Four objects: Arm, its children Hand and Panel, and Finger below Hand. Finger starts inactive,
// and Panel carries a type that no test registers, to show that an unknown component does not stop
// the tree from being built.
const char* kPrefab = R"({
  "name": "Arm", "tag": "Limb", "layer": 3,
  "transform": { "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2] },
  "components": [ { "type": "Spinner", "fields": { "speed": 90, "target": "Hand/Finger", "buddy": "Hand" } } ],
  "children": [
    { "name": "Hand", "components": [ { "type": "Spinner", "fields": { "speed": 5, "target": "" } } ],
      "children": [ { "name": "Finger", "active": false } ] },
    { "name": "Panel", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-10, -10] },
      "components": [ { "type": "NoSuchType" } ] }
  ]
})";

// Redirects resource lookups to a temporary folder for its lifetime. Tests that use a host declare
// this folder first, so the host is destroyed before the environment variable is set back and the
// cache reset.
class AssetFolder {
public:
    AssetFolder() {
        const char* old = std::getenv("TUMBLA_ASSET_DIR");
        if (old) previous = old;
        setenv("TUMBLA_ASSET_DIR", dir.Path().c_str(), 1);
        Resources::ResetForTests();
    }
    ~AssetFolder() {
        setenv("TUMBLA_ASSET_DIR", previous.c_str(), 1);
        // Without the reset, a path cached from the temporary folder could be served to a later
        // test that uses the same path.
        Resources::ResetForTests();
    }
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::path p = dir.Path() / rel;
        std::filesystem::create_directories(p.parent_path());
        // The unnamed stream closes at the end of this statement, so the file is complete before a
        // loader reads it.
        std::ofstream(p) << text;
    }

private:
    test::TempDir dir;
    std::string previous;
};

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentRegistry::ResetForTests();
        ComponentRegistry::Register<Spinner>("Spinner");
        ComponentRegistry::Register<Recorder>("Recorder");
        gJournal = &journal;
    }
    void TearDown() override {
        // Cleared before the fixture's journal is destroyed, so no later component writes to it.
        gJournal = nullptr;
        ComponentRegistry::ResetForTests();
    }
    Journal journal;
    test::LogCapture log;
};

}  // namespace

TEST_F(TemplateTest, InstantiateBuildsTheTreeWithFieldsAndReferences) {
    TestHost host;
    World& world = host.GetWorld();
    auto tmpl = ParseObjectTemplate(nlohmann::json::parse(kPrefab), "arm");
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(tmpl->CountObjects(), 4u);
    GameObject* arm = world.Instantiate(tmpl);
    ASSERT_TRUE(arm);
    EXPECT_EQ(arm->tag, "Limb");
    EXPECT_EQ(arm->layer, 3);
    EXPECT_NEAR(arm->transform.LocalPosition().y, 2.0f, 1e-6);
    glm::vec3 turned = arm->transform.LocalRotation() * glm::vec3(1, 0, 0);  // 90 degrees about y
    EXPECT_NEAR(turned.z, -1.0f, 1e-5);
    Transform* finger = arm->transform.Find("Hand/Finger");
    ASSERT_TRUE(finger);
    EXPECT_FALSE(finger->Owner().ActiveSelf());
    Spinner* s = arm->GetComponent<Spinner>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->speed, 90.0f);
    EXPECT_EQ(s->target.Get(), &finger->Owner());
    EXPECT_EQ(s->seenTargetAtAwake, "Finger") << "references resolve before Awake";
    EXPECT_EQ(s->buddy.Get(), arm->transform.FindChild("Hand")->Owner().GetComponent<Spinner>());
    EXPECT_EQ(arm->transform.FindChild("Hand")->Owner().GetComponent<Spinner>()->target.Get(), arm);
    ASSERT_TRUE(arm->transform.FindChild("Panel")->Owner().Rect());
    EXPECT_EQ(arm->transform.FindChild("Panel")->Owner().Rect()->sizeDelta, glm::vec2(-10, -10));
    EXPECT_TRUE(log.Contains("unknown component type 'NoSuchType'"));

    // Every Awake of the instantiation precedes every Start.
    host.Step();
    // Finger has no components and Panel's was skipped, so only two spinners report, parent before
    // child.
    EXPECT_EQ(journal, (Journal{"Arm.Awake", "Hand.Awake", "Arm.Start", "Hand.Start"}));

    // A second instance is independent of the first.
    GameObject* second = world.Instantiate(tmpl);
    second->GetComponent<Spinner>()->speed = 1.0f;
    EXPECT_EQ(s->speed, 90.0f);
    // References resolve inside the new tree: the second spinner points to its own Finger, not to
    // the first one's.
    EXPECT_EQ(second->GetComponent<Spinner>()->target.Get(), &second->transform.Find("Hand/Finger")->Owner());
}

TEST_F(TemplateTest, InstantiateOfALiveObjectCopiesIt) {
    TestHost host;
    World& world = host.GetWorld();
    GameObject* arm = world.Instantiate(ParseObjectTemplate(nlohmann::json::parse(kPrefab), "arm"));
    arm->name = "Renamed";
    arm->SetActive(false);
    GameObject* copy = world.Instantiate(*arm);
    // The copy takes the live state; the template's own name is still Arm.
    EXPECT_EQ(copy->name, "Renamed");
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_NE(copy->transform.Find("Hand/Finger"), nullptr);

    // Without a template: copied node by node, registered components copied.
    GameObject& plain = world.CreateObject("plain");
    world.CreateObject("kid", &plain.transform);
    plain.AddComponent<Spinner>().speed = 7.0f;
    GameObject* plainCopy = world.Instantiate(plain);
    EXPECT_EQ(plainCopy->GetComponent<Spinner>()->speed, 7.0f);
    EXPECT_NE(plainCopy->GetComponent<Spinner>(), plain.GetComponent<Spinner>());
    EXPECT_EQ(plainCopy->transform.ChildCount(), 1);
}

TEST_F(TemplateTest, BadTemplatesAreRefusedWithALogLine) {
    log.Expect("[Template]");
    // In turn: a root that is no object, a name of the wrong type, a position with two numbers, a
    // component without a type, and a fault in a child, which refuses the whole tree.
    const char* bad[] = {
        R"([1, 2])",
        R"({"name": 5})",
        R"({"transform": {"position": [1, 2]}})",
        R"({"components": [{"fields": {}}]})",
        R"({"children": [{"active": "yes"}]})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseObjectTemplate(nlohmann::json::parse(text), "bad"), nullptr);
    }
}

TEST_F(TemplateTest, ResourcesLoadByPathCacheAndRefuseEscapes) {
    AssetFolder assets;
    assets.Write("common/coin/Coin0.json", R"({"name": "Coin0"})");
    auto a = Resources::LoadTemplate("common/coin/Coin0");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, "Coin0");
    EXPECT_EQ(Resources::LoadTemplate("common/coin/Coin0"), a) << "parsed once, then cached";
    EXPECT_EQ(Resources::LoadTemplate("common/coin/Missing"), nullptr);
    EXPECT_TRUE(log.Contains("not found: common/coin/Missing"));
    for (const char* path : {"../secret", "/etc/passwd", "a//b", "a/./b", ""}) {
        EXPECT_EQ(Resources::LoadTemplate(path), nullptr) << path;
    }
    EXPECT_TRUE(log.Contains("refused resource path"));
    Resources::Unload("common/coin/Coin0");
    // Zero also shows that the missing and refused paths left no entries behind.
    EXPECT_EQ(Resources::CachedCount(), 0u);
    assets.Write("texts/hello.txt", "hi");
    EXPECT_EQ(Resources::LoadText("texts/hello.txt").value_or(""), "hi");
}

TEST_F(TemplateTest, SceneLoadKeepsDontDestroyOnLoadObjectsAndNotifiesUnload) {
    AssetFolder assets;
    assets.Write("scenes/Login.json",
                 R"({"name": "Login", "objects": [
                      {"name": "Canvas", "children": [{"name": "Panel"}]},
                      {"name": "Spin", "components": [{"type": "Spinner", "fields": {"target": "Canvas/Panel"}}]}]})");
    assets.Write("scenes/Main.json", R"({"name": "Main", "objects": [{"name": "Board"}]})");
    TestHost host;
    World& world = host.GetWorld();
    std::vector<std::string> unloaded, loaded;
    world.AddSceneUnloadedListener([&](const SceneInfo& s) { unloaded.push_back(s.name); });
    world.AddSceneLoadedListener([&](const SceneInfo& s) { loaded.push_back(s.name); });

    // This form completes in a single step; LoadSceneAsync below may need several while its file
    // is read.
    auto op = world.LoadScene("Login");
    host.Step();
    ASSERT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Succeeded());
    EXPECT_EQ(world.ActiveScene().name, "Login");
    GameObject* spin = world.Find("Spin");
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->GetComponent<Spinner>()->target.Get(), world.Find("Canvas/Panel"));

    GameObject& keeper = world.CreateObject("Keeper");
    GameObject& keptChild = world.CreateObject("KeptChild", &keeper.transform);
    world.DontDestroyOnLoad(keptChild);  // the whole tree survives
    ObjectHandle canvas = world.Find("Canvas")->Handle();

    auto async = world.LoadSceneAsync("Main");
    async->allowSceneActivation = false;
    // Progress reaches 0.9 once only activation remains, so this waits for the read without
    // waiting for a switch that is being held back.
    EXPECT_TRUE(StepUntilLoaded(host, [&] { return async->Progress() >= 0.9f; }));
    host.StepFrames(5);
    EXPECT_FALSE(async->IsDone()) << "held back while activation is not allowed";
    EXPECT_EQ(world.ActiveScene().name, "Login");
    EXPECT_TRUE(canvas.Get());

    bool completed = false;
    async->OnCompleted([&](const SceneLoadOperation& o) { completed = o.Succeeded(); });
    async->allowSceneActivation = true;
    // One step now does the whole switch: the old scene's objects go, Main's appear and the
    // callback fires.
    host.Step();
    EXPECT_TRUE(completed);
    EXPECT_EQ(async->Progress(), 1.0f);
    EXPECT_EQ(world.ActiveScene().name, "Main");
    EXPECT_FALSE(canvas.Get());
    EXPECT_EQ(world.Find("Spin"), nullptr);
    EXPECT_NE(world.Find("Board"), nullptr);
    EXPECT_EQ(keeper.Handle().Get(), &keeper);
    EXPECT_EQ(keptChild.Handle().Get(), &keptChild);
    // Each switch reports an unload, so the world's initial scene comes before Login.
    EXPECT_EQ(unloaded, (std::vector<std::string>{"", "Login"}));
    EXPECT_EQ(loaded, (std::vector<std::string>{"Login", "Main"}));
}

TEST_F(TemplateTest, MissingSceneFailsAndKeepsTheCurrentOne) {
    log.Expect("could not be loaded");
    AssetFolder assets;
    TestHost host;
    World& world = host.GetWorld();
    GameObject& o = world.CreateObject("stays");
    auto op = world.LoadSceneAsync("Nowhere");
    EXPECT_TRUE(StepUntilLoaded(host, [&] { return op->IsDone(); }));
    EXPECT_FALSE(op->Succeeded());
    EXPECT_EQ(o.Handle().Get(), &o);
}

TEST_F(TemplateTest, SceneRequestedDuringUpdateSwitchesNextFrameAwakingEverythingBeforeAnyStart) {
    AssetFolder assets;
    assets.Write("scenes/Two.json", R"({"name": "Two", "objects": [
        {"name": "A", "components": [{"type": "Spinner"}]},
        {"name": "B", "components": [{"type": "Spinner"}], "children": [
            {"name": "C", "components": [{"type": "Spinner"}]}]}]})");
    struct Switcher : Component {
        void Update() override {
            if (!asked) Owner().GetWorld().LoadScene("Two");
            asked = true;
        }
        bool asked = false;
    };
    TestHost host;
    World& world = host.GetWorld();
    world.CreateObject("switcher").AddComponent<Switcher>();
    // The request arrives in Update, after this frame's point for switching scenes, so nothing
    // changes until the next step.
    host.Step();
    EXPECT_EQ(world.ActiveScene().name, "");
    EXPECT_TRUE(journal.empty());
    host.Step();
    EXPECT_EQ(world.ActiveScene().name, "Two");
    EXPECT_EQ(world.Find("switcher"), nullptr);
    // B comes before its child C, and A does not start until C, the last object, has awoken.
    EXPECT_EQ(journal, (Journal{"A.Awake", "B.Awake", "C.Awake", "A.Start", "B.Start", "C.Start"}));
}

}  // namespace tumbla
