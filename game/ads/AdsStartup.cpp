#include "game/ads/AdsStartup.h"

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/AutomationDriver.h"
#include "engine/automation/AutomationSteps.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/settings/Settings.h"
#include "game/ads/ADManager.h"
#include "game/ads/Loom.h"
#include "game/ads/MoPubBridge.h"
#include "game/ads/TarnAdsBridge.h"
#include "game/ads/TarnAdsManager.h"
#include "game/ads/UIVideoADButton.h"
#include "game/core/GameClock.h"
#include "game/foundation/UtilUi.h"
#include "game/net/AnalyticsUtil.h"
#include "game/ui/RefillDoors.h"
#include "game/ui/UiTextFor.h"
#include "services/ads/StandInAdNetwork.h"

namespace tumbla {
namespace {

constexpr const char* kStep = "ad";

struct Reason {
    const char* name;
    int32_t id;
    const char* event;  // the caller's analytics event; "" for none
};

// ParseAd's error text lists these names by hand, so a new row has to be added there too. An empty
// event, as for FlyBuff, turns off all three analytics lines of the step: "start", "success" and
// "no".
constexpr Reason kReasons[] = {
    {"GetToken", ADAnalyticsID::GetToken, "token_ads"},
    {"Wall", ADAnalyticsID::Wall, "wall_ads"},
    {"Shake", ADAnalyticsID::Shake, "shake_ads"},
    {"NoBaffle", ADAnalyticsID::NoBaffle, "clear_ads"},
    {"RouletteAgain", ADAnalyticsID::RouletteAgain, "roulettex2_ads"},
    {"SlotsAgain", ADAnalyticsID::SlotsAgain, "slotsx2_ads"},
    {"FlyBuff", ADAnalyticsID::FlyBuff, ""},
};

// Counts for the "ad show" step alone. A request raises asked, then noVideo or, if the manager
// started a video, shown. The other two move at the close, so while a video is open rewarded +
// skipped trails shown.
struct CallerCounts {
    int asked = 0;
    int shown = 0;
    int noVideo = 0;
    int rewarded = 0;
    int skipped = 0;
};

struct AdsState {
    std::shared_ptr<StandInAdNetwork> mediation;
    std::shared_ptr<StandInAdNetwork> maker;
    CallerCounts caller;
    bool installed = false;
};

AdsState& A() {
    static AdsState state;
    return state;
}

// Both operands become double before the division, so parts of a second survive: half of
// TicksPerSecond gives 0.5, where integer division would give 0.
double ClockSeconds() {
    return static_cast<double>(GameClock::NowTicks()) / static_cast<double>(GameClock::TicksPerSecond);
}

// Advances the stand-in networks once a frame (their delays, the video's
// countdown, the callback deliveries). Runs while the game is paused.
class AdNetworkPump : public Component {
public:
    // Shared ownership: the networks live as long as this component, even after ResetForTests has
    // cleared the static state.
    std::vector<std::shared_ptr<StandInAdNetwork>> networks;
    void Update() override {
        for (const auto& n : networks) n->Advance();
    }
};

// Null when no video is open, and also before Install or after a reset, when both pointers are
// empty.
StandInAdNetwork* Showing() {
    for (StandInAdNetwork* n : {A().mediation.get(), A().maker.get()})
        if (n && n->CurrentState() == StandInAdNetwork::State::Showing) return n;
    return nullptr;
}

const Reason* FindReason(const std::string& name) {
    for (const Reason& r : kReasons)
        if (name == r.name) return &r;
    return nullptr;
}

// Builds new arguments instead of passing the step through, so RunAd sees just an action and, for
// "show", a reason known to the table. A bad step yields no value and sets the error text. A
// reason given with "close" is ignored.
std::optional<nlohmann::json> ParseAd(const nlohmann::json& step, std::string& error) {
    auto action = step.find("action");
    if (action == step.end() || !action->is_string() ||
        (action->get<std::string>() != "show" && action->get<std::string>() != "close")) {
        error = "needs show [REASON] or close";
        return std::nullopt;
    }
    nlohmann::json args{{"action", *action}};
    if (*action == "show") {
        std::string reason = "GetToken";
        if (auto r = step.find("reason"); r != step.end()) {
            if (!r->is_string() || !FindReason(r->get<std::string>())) {
                error = "unknown reason (GetToken, Wall, Shake, NoBaffle, RouletteAgain, SlotsAgain or FlyBuff)";
                return std::nullopt;
            }
            reason = r->get<std::string>();
        }
        args["reason"] = reason;
    }
    return args;
}

nlohmann::json ShowForStep(const Reason& reason) {
    CallerCounts& c = A().caller;
    ++c.asked;
    // Asked before anything is logged, so a request that finds no video leaves no "start" event
    // without an outcome.
    if (!ADManager::IsCanShowAD(AdType::Reward)) {
        ++c.noVideo;
        const std::string text = UiTextFor(1053, "No video is available right now. Please try again later.");
        Util::ShowContent(text);
        return {{"shown", false}, {"toast", text}};
    }
    const std::string event = reason.event;
    if (!event.empty()) AnalyticsUtil::Log(event, "start", std::string("-1"));
    auto notify = std::make_shared<RewardADNotify>();
    // The event name is captured by value because the listener runs at the close, long after this
    // function has returned.
    notify->onAdReward.AddListener([event] {
        ++A().caller.rewarded;
        if (!event.empty()) AnalyticsUtil::Log(event, "success", std::string("-1"));
    });
    notify->onAdSkip.AddListener([event] {
        ++A().caller.skipped;
        if (!event.empty()) AnalyticsUtil::Log(event, "no", std::string("-1"));
    });
    // Has to precede ShowAD, since the subtype is what the shown ad's worth is reported under.
    ADManager::rewardSubType = reason.id;
    const bool shown = ADManager::ShowAD(AdType::Reward, notify);
    if (shown) ++c.shown;
    return {{"shown", shown}, {"network", ADManager::Statistics().lastNetwork}};
}

nlohmann::json RunAd(World&, const nlohmann::json& args) {
    // The dereference relies on ParseAd having refused names that are not in kReasons; FindReason
    // would return null for those.
    if (args.at("action") == "show") return ShowForStep(*FindReason(args.at("reason").get<std::string>()));
    StandInAdNetwork* open = Showing();
    if (!open) return {{"closed", false}};
    // Read before CloseVideo so that it describes the video as it was when the step closed it. A
    // countdown at zero counts as completed even if the network has not flagged it yet.
    const bool completed = open->VideoCompleted() || open->SecondsLeft() <= 0;
    open->CloseVideo();
    return {{"closed", true}, {"completed", completed}};
}

nlohmann::json DumpAds(World&) {
    nlohmann::json j = ADManager::Dump();
    const CallerCounts& c = A().caller;
    j["caller"] = {{"asked", c.asked},       {"shown", c.shown},   {"noVideo", c.noVideo},
                   {"rewarded", c.rewarded}, {"skipped", c.skipped}};
    // With no video open the section holds just "open": false; the network, secondsLeft and
    // completed keys are absent.
    nlohmann::json video = {{"open", false}};
    if (StandInAdNetwork* open = Showing())
        video = {{"open", true}, {"network", open->Config().networkName}, {"secondsLeft", open->SecondsLeft()},
                 {"completed", open->VideoCompleted()}};
    j["video"] = video;
    return j;
}

// The UI's panels (energy refills, ...) play their rewarded videos through
// the ad manager.
class ManagerRewardVideoDoor final : public RewardVideoDoor {
public:
    bool IsCanShow() override { return ADManager::IsCanShowAD(AdType::Reward); }
    // Handlers that are not set are left off, so a panel may pass just those it needs. At the
    // close onReward or onSkip runs before onClose, the order RewardADNotify gives them.
    bool Show(int32_t rewardSubType, Handlers handlers) override {
        auto notify = std::make_shared<RewardADNotify>();
        if (handlers.onReward) notify->onAdReward.AddListener(std::move(handlers.onReward));
        if (handlers.onSkip) notify->onAdSkip.AddListener(std::move(handlers.onSkip));
        if (handlers.onClose) notify->onAdClose.AddListener(std::move(handlers.onClose));
        ADManager::rewardSubType = rewardSubType;
        return ADManager::ShowAD(AdType::Reward, notify);
    }
};

}  // namespace

// Supplies the parser alone; the handler is bound in Install, once there is a world to run in. The
// keys in shortKeys are the ones ParseAd looks up, so rename them together.
void AdsSteps::Register() {
    AutomationSteps::StepDef def;
    def.name = kStep;
    def.synopsis = "ad show [REASON] | ad close";
    def.help = "ask for a rewarded video as a rewarded button does, or close the open video";
    def.shortKeys = {"action", "reason"};
    def.parse = ParseAd;
    AutomationSteps::Register(std::move(def));
}

void AdsStartup::Install(World& world) {
    AdsState& s = A();
    // A second call does nothing, even for another world, until ResetForTests clears the flag.
    if (s.installed) return;
    s.installed = true;
    // ResetForTests does not undo this registration, so a later Install in the same process finds
    // the name already taken.
    if (!ComponentRegistry::IsRegistered("UIVideoADButton"))
        ComponentRegistry::Register<UIVideoADButton>("UIVideoADButton");
    Loom::Create(world);

    const Settings& settings = Settings::Global();
    const bool fixedSeed = GameClock::IsScripted();
    s.mediation = std::make_shared<StandInAdNetwork>(StandInAdConfig::Mediation(settings, fixedSeed), ClockSeconds);
    s.maker = std::make_shared<StandInAdNetwork>(StandInAdConfig::Maker(settings, fixedSeed), ClockSeconds);
    s.mediation->SetWorld(&world);
    s.maker->SetWorld(&world);
    // The mediation's video covers the game as the maker's does: the game pauses under it.
    auto pause = std::make_shared<ADManager::PauseGame>();
    s.mediation->SetFullscreenHook([pause](bool covering) {
        if (covering) {
            pause->Pause();
        } else {
            pause->UnPause();
        }
    });

    GameObject& host = world.CreateObject(kNetworksObject);
    // Keeps the pump alive across scene loads; without it the networks would stop advancing and an
    // open video's countdown would stand still.
    world.DontDestroyOnLoad(host);
    host.AddComponent<AdNetworkPump>().networks = {s.mediation, s.maker};

    const double mediationBid = s.mediation->Config().bid;
    std::weak_ptr<StandInAdNetwork> maker = s.maker;
    // The factory holds the maker's network weakly, so storing the factory does not keep the
    // network alive; once it is gone the factory returns null. The mediation's bid is copied here,
    // at install time.
    TarnAdsManager::SetNativeFactory([maker, mediationBid]() -> std::unique_ptr<ITarnAdsNative> {
        auto network = maker.lock();
        if (!network) return nullptr;
        return std::make_unique<TarnAdsNativeStandIn>(network, mediationBid);
    });
    ADManager::SetBridges(std::make_unique<MoPubBridge>(s.mediation), std::make_unique<TarnAdsBridge>());

    AutomationDriver::AddDumpProvider("ads", DumpAds);
    AutomationSteps::Bind(kStep, RunAd);
    RewardVideoDoor::Install(std::make_unique<ManagerRewardVideoDoor>());
}

void AdsStartup::ResetForTests() {
    AutomationDriver::RemoveDumpProvider("ads");
    AutomationSteps::Bind(kStep, {});
    // Removes the door only if it is the one installed here; a door put in by someone else stays.
    if (dynamic_cast<ManagerRewardVideoDoor*>(RewardVideoDoor::Installed())) RewardVideoDoor::Reset();
    ADManager::ResetForTests();
    TarnAdsManager::ResetForTests();
    Loom::ResetForTests();
    // Comes last and also clears the installed flag and the counts, so Install can run again from
    // a fresh state.
    A() = AdsState{};
}

}  // namespace tumbla
