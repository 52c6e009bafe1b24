/*
 * Boots the game on a World, connects the board to its services and hands over to UILogin.
 * BoardLaunch::Start first prepares component types, openers and the request pump, then boots
 * through GameBoot, and after that adds events, UI drawing, managers and the login settings. Work
 * that has to wait for running frames sits in LaunchStep, which installs the two server doors and
 * then signals UILogin. The door classes are thin adapters from board and screen requests to the
 * local server, the backend helper or the URL opener. LaunchState remembers what ResetForTests has
 * to take off the World and the renderer.
 */
#include "game/boot/BoardLaunch.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/app/AutomationDriver.h"
#include "engine/app/Input.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/framework/MonoSingleton.h"
#include "engine/framework/ObjectPoolManager.h"
#include "engine/graphics/GraphicsComponents.h"
#include "engine/graphics/SceneRenderer.h"
#include "engine/graphics/Screen.h"
#include "engine/physics/ScenePhysics.h"
#include "engine/platform/UrlOpener.h"
#include "engine/settings/Settings.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiCollector.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiLayout.h"
#include "game/ads/ADManager.h"
#include "game/ads/AdsStartup.h"
#include "game/ads/OfferwallStartup.h"
#include "game/net/BackendClients.h"
#include "game/net/TarnAnalytics.h"
#include "game/net/WebRequestHost.h"
#include "game/board/BoardComponents.h"
#include "game/bonus/BonusPanels.h"
#include "game/bonus/CycleStartup.h"
#include "game/board/BoardDoors.h"
#include "game/board/CheckWall.h"
#include "game/board/DropWiget.h"
#include "game/board/TNGameSystem.h"
#include "game/core/CoroutineTaskExecutor.h"
#include "game/core/EventCenter.h"
#include "game/core/GlobalData.h"
#include "game/core/TimerManager.h"
#include "game/state/ConfigSystem.h"
#include "game/state/TimeDownUitl.h"
#include "game/ui/MainScreen.h"
#include "game/ui/MainScreenDoors.h"
#include "game/ui/UiStartup.h"
#include "game/account/AccountStartup.h"
#include "game/tools/ToolsStartup.h"
#include "game/account/UILogin.h"
#include "game/presentation/LocalizationManager.h"
#include "game/core/GameClock.h"
#include "game/effects/EffectComponents.h"
#include "game/foundation/EmailUtil.h"
#include "game/foundation/Log.h"
#include "game/foundation/Singleton.h"
#include "game/localserver/BehaviourUtil.h"
#include "game/localserver/NetTimeUtil.h"
#include "game/localserver/OnlineGameConfigSource.h"
#include "game/localserver/RandomHelper.h"
#include "game/localserver/RealtimeClock.h"
#include "game/net/ServerBackends.h"
#include "game/localserver/ServerTimeUtil.h"
#include "game/net/CashServerHelper.h"
#include "game/localserver/ShadowServerData.h"
#include "game/localserver/ShadowServerManager.h"
#include "game/localserver/SlotsManager.h"
#include "game/presentation/LanguageStartup.h"
#include "game/remoteconfig/LocalPushController.h"
#include "game/presentation/SoundStartup.h"
#include "game/presentation/UiAnimations.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "BoardLaunch";
constexpr const char* kLaunchObject = "BoardLaunch";

// Filled by Start once the boot has succeeded. A hook id of 0 stands for no hook, while the UI
// drawing has its own flag to say whether its id is in use.
struct LaunchState {
    std::unique_ptr<EventSystem> events;
    World::HookId eventsHook = 0;
    World* world = nullptr;
    HttpClient* http = nullptr;
    SceneRenderer::ContributorId uiDrawing = 0;
    bool uiDrawingAdded = false;
};

// The state is made at the first call and shared by Start and ResetForTests, so a second World in
// the same process finds the same object, which ResetForTests has to clear in between.
LaunchState& L() {
    static LaunchState state;
    return state;
}

// Advances the backend requests once a frame; made before the GameManager,
// so it runs before the timers tick.
class WebRequestPump : public Component {
public:
    void Update() override { WebRequestHost::Poll(); }
};

// The board's panels door when the panel manager is missing: panel requests
// are logged; the pointer test asks the UI event system this start-up puts on
// the world.
class InterimPanelsDoor : public BoardPanelsDoor {
public:
    void ShowPanel(const std::string& panelName) override {
        Log::E(kTag, "panel {0} asked for, but there is no panel manager", panelName);
    }
    // Without a current event system the answer is false, so the pointer counts as being on the
    // board and not on the UI.
    bool IsPointerOverUi(int pointerId) override {
        EventSystem* events = EventSystem::Current();
        return events && events->IsPointerOverUI(pointerId);
    }
};

// The local server's counters as the board reads and moves them.
class LocalServerDoor : public BoardServerDoor {
public:
    bool IsServerLimited() override { return ShadowServer::SlotsManager::GetIsLimited(); }
    // The change is relative: with 5 stored, a delta of -2 writes back 3. The counter is read and
    // then written in two calls, with no limit applied here.
    void AddAmazonCardInScene(int32_t delta) override {
        ShadowServerData::SetAmazonCardInScene(ShadowServerData::AmazonCardInScene() + delta);
    }
    // The reward comes from a login answer. An answer without data still calls done, with 0, so
    // the caller need not handle a missing result separately.
    void RequestOfflineReward(std::function<void(int32_t)> done) override {
        CashServerHelper::Login([done = std::move(done)](const ResponseData<LoginResult>& r) {
            done(r.data ? r.data->offline_tokencoin_num : 0);
        });
    }
    int64_t ServerNowTicks() override { return GameClock::ServerNowTicks(); }
};

// Mail goes out as a mailto: address through the desktop's URL opener.
class DesktopMailOpener : public MailOpenerDoor {
public:
    // True means that the opener program was started; it does not tell whether a mail was written
    // or sent.
    bool Open(const std::string& uri) override { return UrlOpener::OpenUrl(uri) == OpenResult::Started; }
};

// The local server's side of the main screen.
class LocalServerMainDoor : public MainServerDoor {
public:
    void SetPhysical(int32_t count) override { ShadowServerData::SetPhysical(count); }
    // The answer is called only for a successful response that carries data. After a failure the
    // caller hears nothing, unlike RequestShake, which reports the failure as false.
    void RequestRefillUnit(std::function<void(const Units&)> answer) override {
        CashServerHelper::GetTokenCoinBuyCD([answer = std::move(answer)](const ResponseData<TokenCoinNums>& r) {
            if (r.IsSuccess() && r.data) answer(r.data->tokencoin_nums);
        });
    }
    void RequestShake(std::function<void(bool)> answer) override {
        CashServerHelper::GetTokenCoinBuyShake(
            [answer = std::move(answer)](const ResponseData<TokenCoinNums>& r) { answer(r.IsSuccess()); });
    }
    int32_t LoginDay() override { return ShadowServerData::LoginDay(); }
    void SetLoginDay(int32_t day) override { ShadowServerData::SetLoginDay(day); }
};

// Runs before the boot, and so well before the login screen loads the board scene, which needs its
// component types to be known.
void RegisterSceneComponents() {
    RegisterGraphicsComponents();
    RegisterUiComponents();
    RegisterPresentationComponents();
    RegisterEffectComponents();
    RegisterBoardComponents();
}

// The items on the board now: active pooled objects carrying a DropWiget.
int32_t ItemsOnBoard() {
    // The pool's root may not exist yet; the board then counts as empty.
    GameObject* root = ObjectPoolManager::PoolRootObject();
    if (!root) return 0;
    int32_t n = 0;
    std::vector<DropWiget*> items;
    for (Transform* child : root->transform.Children()) {
        // The test looks at the pooled object itself, a direct child of the root. With two active
        // children holding one item each and a third switched off, the result is 2.
        if (!child->Owner().ActiveSelf()) continue;
        // The vector is reused between children and emptied first, so that n grows by the items of
        // the current child alone.
        items.clear();
        child->Owner().GetComponentsInChildren<DropWiget>(items);
        n += static_cast<int32_t>(items.size());
    }
    return n;
}

// Builds the "player" dump for automation scripts from the live stores. It changes nothing itself,
// and it can be asked for before the board exists.
nlohmann::json DumpPlayer(World&) {
    nlohmann::json j;
    j["phase"] = BoardLaunch::PhaseName(UILogin::Phase());
    j["tokens"] = UserData::Token();
    j["dollars"] = UserData::Coin();
    j["cards"] = UserData::AmazonCard();
    j["energy"] = UserData::PhysicalCount();
    j["energyCountdown"] = UserData::PhysicalCountTime();
    j["spins"] = UserData::SlotsNum();
    j["freeTools"] = {{"wall", UserData::WallFreeCount()},
                      {"shake", UserData::ShakeFreeCount()},
                      {"noBaffle", UserData::NoBaffleFreeCount()}};
    j["videoTokens"] = UserData::GetTokenByVideoCount();
    j["noVideoTokens"] = UserData::GetTokenNoVideoCount();
    // Both clock values come from GameClock and are formatted the same way, so a script can
    // compare the local time with the server time as text.
    j["clock"] = DateTime(GameClock::NowTicks(), DateTimeKind::Local).ToString("yyyy-MM-dd HH:mm:ss");
    j["serverTime"] = DateTime(GameClock::ServerNowTicks(), DateTimeKind::Local).ToString("yyyy-MM-dd HH:mm:ss");
    j["serverTokens"] = ShadowServerData::Token();
    j["itemsOnBoard"] = ItemsOnBoard();
    // Without a TNGameSystem these three counters read 0, so a 0 alone does not show that a board
    // is running; the phase has to be checked too.
    j["drops"] = TNGameSystem::Instance ? TNGameSystem::Instance->dropCount : 0;
    j["lostBySides"] = TNGameSystem::Instance ? TNGameSystem::Instance->lostBySides : 0;
    j["lostSwept"] = TNGameSystem::Instance ? TNGameSystem::Instance->lostSwept : 0;
    return j;
}

// Opens the login screen at the first frame, after the GameManager's start
// step; the login screen starts the local server, logs in and loads the board.
class LaunchStep : public Component {
public:
    // Both doors must be in place before FramesRunning, because that call lets the login go ahead,
    // and what follows the login talks to the server through them.
    void Start() override {
        BoardServerDoor::Install(std::make_unique<LocalServerDoor>());
        MainServerDoor::Install(std::make_unique<LocalServerMainDoor>());
        UILogin::FramesRunning();
    }
};

}  // namespace

const char* BoardLaunch::PhaseName(Phase phase) { return UILogin::PhaseName(phase); }

// The phase is held by UILogin alone. No copy is kept here that could fall out of step with it.
BoardLaunch::Phase BoardLaunch::CurrentPhase() { return UILogin::Phase(); }

bool BoardLaunch::Start(World& world, HttpClient& http, BoardLaunchDef def) {
    // The phase leaves NotStarted at the end of a successful Start and is put back by
    // ResetForTests, so a second call in between is refused before it touches anything.
    if (UILogin::Phase() != Phase::NotStarted) {
        Log::E(kTag, "the board is already started in this process");
        return false;
    }
    RegisterSceneComponents();
    // The desktop's opener for pages and mail ("app.urlOpener", a program on PATH or a path).
    UrlOpener::SetProgram(Settings::Global().GetString("app.urlOpener", "xdg-open"));
    // Settings and the mail door do not depend on the boot, so they are set before the first game
    // object is made.
    ScenePhysics::ApplySettings(Settings::Global());
    MailOpenerDoor::Install(std::make_unique<DesktopMailOpener>());
    GameObject& pump = world.CreateObject(kRequestPumpObject);
    pump.AddComponent<WebRequestPump>();
    // The login screen loads the board scene later. Without this the pump would go with the old
    // scene, and backend requests would no longer advance each frame.
    world.DontDestroyOnLoad(pump);
    LanguageStartup::Install();
    // The end of the language load opens the login screen (once the frames run).
    LocalizationManager::Instance().SetLoginOpener([] { UILogin::LanguageLoaded(); });
    // The opener above is set before this call, so a language load that ends during the boot
    // already finds it.
    if (!GameBoot::Start(world, def.boot)) {
        // The phase is still NotStarted here, so Start may be called again; a pump left behind
        // would then poll a second time in each frame.
        world.Destroy(pump);
        return false;
    }
    if (def.backendClients) {
        InstallBackendClients();
        // The start-up object is looked up at each call and not captured, because the seams own it
        // and may drop it. The id is then simply empty.
        TarnAnalytics::SetAttributionIdSource([] {
            GameStartup* startup = GameBoot::Startup();
            return startup ? startup->Attribution().GetAttributionId() : std::string();
        });
    }

    LaunchState& s = L();
    s.world = &world;
    s.http = &http;
    s.events = std::make_unique<EventSystem>();
    // Input source and canvas are passed as functions, so they are asked for when needed and a
    // resized screen gives a new layout. The static_cast does no check: the installed source must
    // really be an InputState.
    s.eventsHook = s.events->Install(
        world, [] { return static_cast<const InputState*>(Input::Source()); },
        [] { return CanvasLayout::Fit(Screen::Size()); });
    // The contributor belongs to the renderer and not to the World, so the flag guards against
    // adding it twice, which would collect the UI twice in a frame.
    if (!s.uiDrawingAdded) {
        s.uiDrawing = SceneRenderer::AddUiContributor([](World& w, RenderFrame& frame, const CanvasLayout& canvas) {
            UiCollector::Collect(w, canvas, frame.ui);
        });
        s.uiDrawingAdded = true;
    }
    SoundStartup::Install(world);
    RegisterBonusPanels();
    CycleStartup::Install(world);
    // The panel manager installs the board's panels door; without a UI root
    // the board's requests are logged.
    if (!UiStartup::Install(world)) BoardPanelsDoor::Install(std::make_unique<InterimPanelsDoor>());
    AdsStartup::Install(world);
    OfferwallStartup::Install(world);
    AccountStartup::Install(world);
    ToolsStartup::Install(world);
    // The names "player" and "board" are also the keys by which ResetForTests removes the
    // providers; change them in both places.
    AutomationDriver::AddDumpProvider("player", DumpPlayer);
    AutomationDriver::AddDumpProvider("board", [](World&) {
        return nlohmann::json{{"items", TNGameSystem::DumpItems()}};
    });
    // A scripted first run does not outrun the country lookup: the same
    // script reaches the board on the same frame, however fast frames run.
    AutomationDriver::SetSettleHook([] { return UILogin::WaitingForAnswer(); }, [] { WebRequestHost::Poll(); });

    GameStartup* startup = GameBoot::Startup();
    // UILogin needs this before its first frame. The device is passed only with backend clients
    // and a live start-up object. The guide needs the main screen: guide true with mainScreen
    // false gives false.
    UILogin::Configure({.http = &http,
                        .device = def.backendClients && startup ? &startup->DeviceInfo() : nullptr,
                        .scene = def.scene,
                        .mainScreen = def.mainScreen,
                        .guide = def.mainScreen && def.guide});
    // Made after the GameManager's object, so that its start step comes second in the first frame.
    // It is kept across scene loads like the pump.
    GameObject& step = world.CreateObject(kLaunchObject);
    world.DontDestroyOnLoad(step);
    step.AddComponent<LaunchStep>();
    // Set last, when nothing can fail any more. From here on a further Start is refused.
    UILogin::SetPhase(Phase::WaitingForTime);
    return true;
}

// Undoes Start from the outside in: first what hangs on the World and the renderer, then the
// screens and services, then the boot, and last the plain stores.
void BoardLaunch::ResetForTests() {
    LaunchState& s = L();
    // The hook goes before the event system it was installed by, so the World cannot call into a
    // destroyed object. This uses the stored World, which must still be alive.
    if (s.world && s.eventsHook) s.world->RemoveHook(s.eventsHook);
    s.events.reset();
    if (s.uiDrawingAdded) SceneRenderer::RemoveUiContributor(s.uiDrawing);
    AutomationDriver::RemoveDumpProvider("player");
    AutomationDriver::RemoveDumpProvider("board");
    // Empty functions take the place of the two lambdas, so later automation runs no longer wait
    // for the login or poll requests.
    AutomationDriver::SetSettleHook({}, {});
    MainScreen::ResetForTests();
    OfferwallStartup::ResetForTests();
    AdsStartup::ResetForTests();
    AccountStartup::ResetForTests();
    CycleStartup::ResetForTests();
    ToolsStartup::ResetForTests();
    UILogin::ResetForTests();
    MailOpenerDoor::Reset();
    UrlOpener::ResetProgram();
    UiStartup::ResetForTests();
    SoundStartup::ResetForTests();
    LanguageStartup::ResetForTests();
    ResetBoardDoorsForTests();
    GameBoot::ResetForTests();
    // The rest of the process-wide game state, as a new process has it.
    ShadowServerManager::ResetForTests();
    TarnAnalytics::ResetForTests();
    WebRequestHost::ResetForTests();
    UserData::ResetForTests();
    ConfigSystem::ResetForTests();
    TimeDownUitl::ResetForTests();
    TimerManager::ResetForTests();
    EventCenter::ResetForTests();
    GameClock::ResetForTests();
    GlobalData::ResetForTests();
    CoinInSceneListener::ResetForTests();
    CheckWall::ResetForTests();
    TNGameSystem::ResetForTests();
    ObjectPoolManager::ResetForTests();
    UiScreen::ResetForTests();
    MonoSingleton<CoroutineTaskExecutor>::ResetForTests();
    // Follows the resets of the individual stores and managers, so that they are done with before
    // the singletons are reset as a group.
    SingletonRegistry::ResetAllForTests();
    Log::ResetForTests();
    // Clears the World pointer, the ids and the flag; the next Start then adds its UI drawing
    // again.
    s = LaunchState{};
}

}  // namespace tumbla
