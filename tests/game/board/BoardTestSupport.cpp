/*
 * Gives each board test a fresh world with small item templates, recording doors and helpers that
 * build board parts. SetUp clears the game's static state, points the asset folder at a temporary
 * one, writes the templates there and installs the doors before it creates the host. From then on
 * the code under test reads its surroundings from the knobs and leaves its requests in the hooks.
 * The Make helpers only build and wire objects, so a test can still change fields before it steps
 * the world. TearDown drops the world first, then clears the statics again and restores the asset
 * folder.
 */
#include "BoardTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/app/Input.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/framework/ObjectPoolManager.h"
#include "engine/graphics/GraphicsAssets.h"
#include "engine/graphics/GraphicsComponents.h"
#include "engine/graphics/Screen.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/board/BoardComponents.h"
#include "game/board/BoardParts.h"
#include "game/board/CheckWall.h"
#include "game/board/CheckZone.h"
#include "game/board/WaterFall.h"
#include "game/board/DropWiget.h"
#include "game/board/ItemCreatArea.h"
#include "game/board/TNGameSystem.h"
#include "game/core/EventCenter.h"
#include "game/core/GameClock.h"
#include "game/core/TimerManager.h"
#include "game/foundation/Log.h"
#include "game/state/ConfigSystem.h"
#include "game/state/UserData.h"

namespace tumbla::test {

namespace {

// Advances the game's named timers every frame, as the start-up component does in the game.
class TimerTicker : public Component {
public:
    // Without this component in the world, named timers would stand still however long a test
    // steps.
    void Update() override { TimerManager::OnUpdate(Time::DeltaTime()); }
};

// Static state outlives a world, so this runs before and after each test and in the middle of a
// Restart.
void ResetStatics() {
    UserData::ResetForTests();
    ConfigSystem::ResetForTests();
    TimerManager::ResetForTests();
    EventCenter::ResetForTests();
    GameClock::ResetForTests();
    // A fixed seed gives each test the same random sequence on every run.
    EngineRandom::InitState(2026);
    Log::ResetForTests();
    ResetBoardDoorsForTests();
    CoinInSceneListener::ResetForTests();
    CheckWall::ResetForTests();
    TNGameSystem::ResetForTests();
    ItemCreatArea::dropSoundsStarted = 0;
    // A world torn down at the end of a test does not run OnDestroy.
    ItemCreatArea::instance = nullptr;
    // These would otherwise point into a destroyed world. MakeBoard also relies on a null factory
    // pointer to know that it has to build one.
    CheckZone::instance = nullptr;
    WaterFall::instance = nullptr;
    Pin::curAudioIdx = 0;
    ObjectPoolManager::ResetForTests();
    Input::ResetForTests();
    Screen::ResetForTests();
    GraphicsAssets::ResetForTests();
    PlayerPrefs::Reset();
}

// Builds the JSON of one item template. The caller passes the whole collider component, as shapes
// differ; body and drop data are the same for all kinds apart from type and score.
nlohmann::json Item(const std::string& name, int dropType, float score, const nlohmann::json& collider) {
    return {{"name", name},
            {"components",
             {{{"type", "Rigidbody"}, {"fields", {{"mass", 1.0}, {"constraints", {"FreezeRotationY"}}}}},
              collider,
              {{"type", "DropWiget"}, {"fields", {{"dropType", dropType}, {"score", score}}}}}}};
}

// The 0.4 height matters to the tower in WriteTemplates, which stacks these discs 0.45 apart.
nlohmann::json Disc() {
    return {{"type", "CylinderCollider"}, {"fields", {{"radius", 1.5}, {"height", 0.4}}}};
}

}  // namespace

// The tier indexes the table directly, so it must be 0 to 6; tier 3, for example, is worth 100.
float TokenScore(int tier) {
    static const float worth[] = {1, 5, 25, 100, 500, 1000, 2000};
    return worth[tier];
}
// Takes the same tiers, 0 to 6, but coins are worth fractions: tier 3 gives 0.10.
float CoinScore(int tier) {
    static const float worth[] = {0.01f, 0.02f, 0.05f, 0.10f, 0.20f, 0.50f, 1.00f};
    return worth[tier];
}

// Counts exact matches of the name; each comparison adds 0 or 1.
int HookLog::Count(const std::string& sound) const {
    int n = 0;
    for (const auto& s : sounds) n += s == sound;
    return n;
}

// The order matters: the asset folder is set before Resources is reset, the component types are
// registered before a template can use them, and the doors are in place before the world exists.
void BoardTest::SetUp() {
    if (const char* old = std::getenv("TUMBLA_ASSET_DIR")) previousAssets = old;
    setenv("TUMBLA_ASSET_DIR", assets.Path().c_str(), 1);
    Resources::ResetForTests();
    ResetStatics();
    RegisterGraphicsComponents();
    RegisterBoardComponents();
    WriteTemplates();
    UserData::SetServerMirror(server);
    UserData::SetRewardQueueSource(queue);
    InstallDoors();
    host = std::make_unique<TestHost>();
    host->GetWorld().CreateObject("Timers").AddComponent<TimerTicker>();
    Input::SetSource(&input);
}

// Plays a second launch within one test. World and statics go, while the templates, the registered
// components, the hooks and the knobs stay. Pointers a test took from the old world are dead
// afterwards.
void BoardTest::Restart() {
    // The world is destroyed before the statics its components may use are cleared.
    host.reset();
    ResetStatics();
    // These are plain pointers into the world that was just destroyed.
    collectors.clear();
    UserData::SetServerMirror(server);
    UserData::SetRewardQueueSource(queue);
    // ResetStatics has cleared the board doors, so they must be installed again before anything
    // runs.
    InstallDoors();
    UserData::Open();
    host = std::make_unique<TestHost>();
    host->GetWorld().CreateObject("Timers").AddComponent<TimerTicker>();
    Input::SetSource(&input);
}

void BoardTest::TearDown() {
    host.reset();
    ResetStatics();
    // Belongs here and not in Restart, because only SetUp registers the components again.
    ComponentRegistry::ResetForTests();
    setenv("TUMBLA_ASSET_DIR", previousAssets.c_str(), 1);
    // Follows the change of the variable, so that later lookups start from the restored folder.
    Resources::ResetForTests();
}

void BoardTest::WriteTemplates() {
    // Takes a path relative to the asset folder without its extension, and creates the folders on
    // the way.
    auto write = [&](const std::string& rel, const nlohmann::json& j) {
        const std::filesystem::path p = assets.Path() / (rel + ".json");
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << j.dump(1);
    };
    // Relies on the seven tiers having consecutive drop types: tier 2 is TOKEN0 + 2.
    for (int i = 0; i <= 6; ++i) {
        write(fmt::format("common/token/Token{}", i), Item(fmt::format("Token{}", i), TOKEN0 + i, TokenScore(i), Disc()));
        write(fmt::format("common/coin/Coin{}", i), Item(fmt::format("Coin{}", i), COIN0 + i, CoinScore(i), Disc()));
    }
    // Fruit types are 13 apart, not consecutive: Fruit0, Fruit0 + 13 and Fruit0 + 26.
    for (int i = 0; i < 3; ++i)
        write(fmt::format("common/fruit/Fruit{}", i),
              Item(fmt::format("Fruit{}", i), Fruit0 + 13 * i, 0.0f,
                   {{"type", "CapsuleCollider"}, {"fields", {{"radius", 1.0}, {"height", 4.0}}}}));
    write("common/amazoncard/AmazonCard",
          Item("AmazonCard", AmozonCard, 0.0f, {{"type", "BoxCollider"}, {"fields", {{"size", {3.0, 0.3, 2.0}}}}}));
    // The starting tower: two tokens and a coin standing on each other.
    nlohmann::json tower = {{"name", "tower11"}, {"children", nlohmann::json::array()}};
    const int kinds[] = {TOKEN0, TOKEN1, COIN0};
    for (int k = 0; k < 3; ++k) {
        nlohmann::json child = Item(fmt::format("piece{}", k), kinds[k], 1.0f, Disc());
        // Centres at 0.2, 0.65 and 1.1: the lowest disc stands on the tower's origin and a gap of
        // 0.05 keeps the discs from overlapping at the start.
        child["transform"] = {{"position", {0.0, 0.2 + 0.45 * k, 0.0}}};
        tower["children"].push_back(child);
    }
    write("common/tower/tower11", tower);
}

// The doors hold references to the fixture's hooks and knobs, so a test can turn a knob at any
// time and the next call sees it. The references also mean that the doors must not be used once
// the fixture is gone.
void BoardTest::InstallDoors() {
    struct Panels : BoardPanelsDoor {
        HookLog& log;
        HookState& knobs;
        Panels(HookLog& l, HookState& k) : log(l), knobs(k) {}
        void ShowPanel(const std::string& p) override { log.panels.push_back(p); }
        bool IsPointerOverUi(int) override { return knobs.overUi; }
        bool ShouldShowOfferwall() override { return knobs.offerwall; }
    };
    struct Cycle : BoardCycleDoor {
        HookLog& log;
        HookState& knobs;
        Cycle(HookLog& l, HookState& k) : log(l), knobs(k) {}
        void CheckLights() override { ++log.checkLights; }
        void OnCollected() override { ++log.collected; }
        // Records the request and also carries it out on the knob, so after a change to state 1
        // the board finds that it is night.
        void ChangeSceneState(int32_t s, int32_t c, bool r) override {
            log.stateChanges.push_back({s, c, r});
            knobs.sceneState = s;
        }
        int32_t SceneStateId() override { return knobs.sceneState; }
        void AddNightTime(int32_t s) override { log.nightAdds.push_back(s); }
        bool IsNight() override { return knobs.sceneState == 1; }
        int32_t LuckyPower() override { return knobs.luckyPower; }
    };
    struct Bonus : BoardBonusDoor {
        HookLog& log;
        HookState& knobs;
        Bonus(HookLog& l, HookState& k) : log(l), knobs(k) {}
        bool IsFreeTimeRunning() override { return knobs.freeTime; }
        bool IsRouletteRunning() override { return knobs.roulette; }
        void AddGiveSlotTime() override { ++log.slotTimes; }
    };
    struct Boosts : BoardBoostsDoor {
        HookState& knobs;
        explicit Boosts(HookState& k) : knobs(k) {}
        bool IsBalloonOn() override { return knobs.balloon; }
    };
    // Within this function the name hides the engine's Screen class.
    struct Screen : BoardScreenDoor {
        HookState& knobs;
        explicit Screen(HookState& k) : knobs(k) {}
        bool IsNoBaffleCounting() override { return knobs.noBaffle; }
    };
    struct Sound : BoardSoundDoor {
        HookLog& log;
        explicit Sound(HookLog& l) : log(l) {}
        void PlayEffect(const std::string& s) override { log.sounds.push_back(s); }
        void CarBlinking(bool on) override { log.carBlinking = on; }
    };
    struct Device : BoardDeviceDoor {
        HookLog& log;
        explicit Device(HookLog& l) : log(l) {}
        void ForcePortrait() override { ++log.portraits; }
    };
    struct Server : BoardServerDoor {
        HookLog& log;
        HookState& knobs;
        Server(HookLog& l, HookState& k) : log(l), knobs(k) {}
        bool IsServerLimited() override { return knobs.limited; }
        void AddAmazonCardInScene(int32_t d) override { log.cardsInScene += d; }
        // Answers before returning, so a test sees the outcome without stepping the world.
        void RequestOfflineReward(std::function<void(int32_t)> done) override {
            ++log.offlineRequests;
            done(knobs.offlineTokens);
        }
    };
    BoardPanelsDoor::Install(std::make_unique<Panels>(hooks, knobs));
    BoardCycleDoor::Install(std::make_unique<Cycle>(hooks, knobs));
    BoardBonusDoor::Install(std::make_unique<Bonus>(hooks, knobs));
    BoardBoostsDoor::Install(std::make_unique<Boosts>(knobs));
    BoardScreenDoor::Install(std::make_unique<Screen>(knobs));
    BoardSoundDoor::Install(std::make_unique<Sound>(hooks));
    BoardDeviceDoor::Install(std::make_unique<Device>(hooks));
    BoardServerDoor::Install(std::make_unique<Server>(hooks, knobs));
    // User data asks through a door of its own; the shared knob keeps its answer in line with the
    // bonus door's.
    struct FreeTime : UserDataDoor {
        HookState& knobs;
        explicit FreeTime(HookState& k) : knobs(k) {}
        bool IsFreeTimeRunning() override { return knobs.freeTime; }
    };
    UserDataDoor::Install(std::make_unique<FreeTime>(knobs));
}

ItemCreatArea& BoardTest::MakeFactory() {
    World& world = host->GetWorld();
    GameObject& left = world.CreateObject("leftNode");
    left.transform.SetPosition({-10.0f, 20.0f, 0.0f});
    GameObject& right = world.CreateObject("rightNode");
    right.transform.SetPosition({10.0f, 20.0f, 0.0f});
    auto& factory = world.CreateObject("Factory").AddComponent<ItemCreatArea>();
    factory.leftNode = left.Handle();
    factory.rightNode = right.Handle();
    factory.pusherTablePos = {0.0f, 40.0f, 52.0f};
    return factory;
}

// The wall type is counted on from Tumbla0, so index 2 becomes Tumbla2 and type and index agree.
// The box is a trigger: it notices items without stopping them.
CheckWall& BoardTest::MakeCollector(int index, int tier, glm::vec3 pos) {
    GameObject& o = host->GetWorld().CreateObject(fmt::format("Collector{}", index));
    o.transform.SetPosition(pos);
    auto& box = o.AddComponent<BoxCollider>();
    box.SetSize({5.0f, 1.0f, 5.0f});
    box.SetTrigger(true);
    auto& wall = o.AddComponent<CheckWall>();
    wall.curWallType = static_cast<CheckWall::WallType>(CheckWall::Tumbla0 + index);
    wall.index = index;
    // Set before the first step, so the collector already has its tier when it starts.
    wall.exIdx = tier;
    return wall;
}

TNGameSystem& BoardTest::MakeBoard(int count) {
    // A factory the test made itself is kept, with its settings.
    if (!ItemCreatArea::instance) MakeFactory();
    collectors.clear();
    for (int i = 0; i < count; ++i) collectors.push_back(&MakeCollector(i, 0, {-20.0f + 10.0f * i, 10.0f, 200.0f}));  // out of the drops' way
    auto& board = host->GetWorld().CreateObject("Board").AddComponent<TNGameSystem>();
    board.spwanPos = {0.0f, 20.0f, 0.0f};
    board.spwanPosX = {-20.0f, 20.0f};
    // The board gets its collectors in index order, the same order as the fixture's own list.
    for (CheckWall* w : collectors) board.collecters.push_back(ComponentRef<CheckWall>::From(w));
    return board;
}

GameObject& BoardTest::MakeWall(const std::string& name, int wallType, glm::vec3 pos, glm::vec3 size) {
    GameObject& o = host->GetWorld().CreateObject(name);
    o.transform.SetPosition(pos);
    // Unlike a collector's box this one is solid, so items can land on it.
    o.AddComponent<BoxCollider>().SetSize(size);
    o.AddComponent<CheckWall>().curWallType = static_cast<CheckWall::WallType>(wallType);
    return o;
}

GameObject& BoardTest::MakeRemovalWall(glm::vec3 pos, glm::vec3 size) {
    GameObject& o = host->GetWorld().CreateObject("Removal");
    o.transform.SetPosition(pos);
    o.AddComponent<BoxCollider>().SetSize(size);
    // Carries the removing component in place of a CheckWall, so it has no wall type.
    o.AddComponent<DestoryWall>();
    return o;
}

std::vector<GameObject*> BoardTest::ItemsOnBoard() {
    std::vector<GameObject*> out;
    for (DropWiget* w : TNGameSystem::ItemsOnBoard()) out.push_back(&w->Owner());
    return out;
}

// Needs no null check: the list is made from DropWiget components, so each object has one.
int BoardTest::CountOnBoard(int32_t dropType) {
    int n = 0;
    for (GameObject* o : ItemsOnBoard()) n += o->GetComponent<DropWiget>()->dropType == dropType;
    return n;
}

// The pointer stays down over all following steps until ReleasePointer is called.
void BoardTest::HoldPointer(glm::vec2 at) {
    input.BeginFrame();
    input.OnPointerDown(kMousePointerId, at);
}

void BoardTest::ReleasePointer() {
    input.BeginFrame();
    // Lifts the pointer where it last was, so the release adds no movement.
    input.OnPointerUp(kMousePointerId, input.MousePosition());
}

}  // namespace tumbla::test
