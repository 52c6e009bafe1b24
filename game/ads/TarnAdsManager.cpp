#include "game/ads/TarnAdsManager.h"

#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/foundation/Log.h"
#include "services/ads/StandInAdNetwork.h"

namespace tumbla {
namespace {

TarnAdsManager* instance = nullptr;

// The factory lives in a function static, built at first use, so installing it does not depend on
// the order of static initialisation.
TarnAdsManager::NativeFactory& Factory() {
    static TarnAdsManager::NativeFactory factory;
    return factory;
}

}  // namespace

void TarnAdsManager::Init(const std::string& appKey, const std::string& appSecret, bool debug,
                          std::shared_ptr<IPauseGame> pause) {
    if (!instance) {
        if (World* world = World::Current()) {
            GameObject& object = world->CreateObject(kObjectName);
            // The object has to outlast scene changes, because callbacks that find no instance are
            // dropped.
            world->DontDestroyOnLoad(object);
            object.AddComponent<TarnAdsManager>();
        }
    }
    pauseGame = std::move(pause);
    // On a repeated Init the new plug-in is built before the assignment destroys the old one,
    // whose destructor clears its network's listener and hook. The Init call below must therefore
    // come after this line, or it would lose what it installs.
    adsNative = Factory() ? Factory()() : nullptr;
    if (!adsNative) {
        Log::E("TarnAdsManager", "no native plug-in on this platform: the maker's videos stay off");
        return;
    }
    adsNative->Init(appKey, appSecret, debug);
}

bool TarnAdsManager::IsRewardAdReady() { return adsNative && adsNative->IsRewardAdReady(); }

void TarnAdsManager::ShowRewardAd() {
    if (adsNative) adsNative->ShowRewardAd();
}

bool TarnAdsManager::HasHigherEcpmAdCompareMopub(const std::string& mopubAdunit) {
    return adsNative && adsNative->HasHigherEcpmAdCompareMopub(mopubAdunit);
}

TarnAdsManager* TarnAdsManager::Instance() { return instance; }

void TarnAdsManager::SetNativeFactory(NativeFactory factory) { Factory() = std::move(factory); }

void TarnAdsManager::ResetForTests() {
    // The plug-in goes first, so its destructor detaches it from the network before the events are
    // emptied.
    adsNative.reset();
    pauseGame.reset();
    for (UiEvent<>* e : {&onRewardAdLoaded, &onRewardAdLoadFailed, &onRewardAdShow, &onRewardAdClose,
                         &onRewardAdClick, &onRewardAdCompleted})
        e->RemoveAllListeners();
    Factory() = {};
    instance = nullptr;
}

void TarnAdsManager::Awake() {
    if (!instance) instance = this;
}

void TarnAdsManager::OnDestroy() {
    // Only the published component clears the pointer; a duplicate that Awake passed over leaves
    // it alone.
    if (instance == this) instance = nullptr;
}

// --- the plug-in on this platform ---

TarnAdsNativeStandIn::TarnAdsNativeStandIn(std::shared_ptr<StandInAdNetwork> n, double bid)
    : network(std::move(n)), mediationBid(bid) {}

TarnAdsNativeStandIn::~TarnAdsNativeStandIn() {
    // The network is shared and may outlive the plug-in, so both callbacks are replaced with empty
    // ones.
    network->SetListener({});
    network->SetFullscreenHook({});
}

bool TarnAdsNativeStandIn::IsWellFormed(const std::string& text, size_t length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

void TarnAdsNativeStandIn::Init(const std::string& appKey, const std::string& appSecret, bool) {
    if (!IsWellFormed(appKey, 8) || !IsWellFormed(appSecret, 16)) {
        Log::E("TarnAdsNative", "the app key must be 8 letters and digits and the app secret 16; not started");
        return;
    }
    // The plug-in reports through the manager's object, from its own thread.
    auto call = [](void (TarnAdsManager::*op)()) {
        return [op](const std::string&) {
            // The instance is looked up at each call, not captured, so a callback after the
            // object's end does nothing. The unit name is ignored.
            if (TarnAdsManager* m = TarnAdsManager::Instance()) (m->*op)();
        };
    };
    StandInAdListener l;
    l.onLoaded = call(&TarnAdsManager::OnRewardAdLoaded);
    l.onLoadFailed = [f = call(&TarnAdsManager::OnRewardAdLoadFailed)](const std::string& u, const std::string&) { f(u); };
    // An expired video and a failed playback are both raised as a load failure, since the manager
    // has no event of their own for them.
    l.onExpired = call(&TarnAdsManager::OnRewardAdLoadFailed);
    l.onFailedToPlay = [f = call(&TarnAdsManager::OnRewardAdLoadFailed)](const std::string& u, const std::string&) {
        f(u);
    };
    l.onShown = call(&TarnAdsManager::OnRewardAdShow);
    l.onClicked = call(&TarnAdsManager::OnRewardAdClick);
    l.onReward = call(&TarnAdsManager::OnRewardAdCompleted);
    l.onClosed = call(&TarnAdsManager::OnRewardAdClose);
    network->SetListener(std::move(l));
    // The video covers the game: the game pauses (time scale 0, sound) until it closes.
    network->SetFullscreenHook([](bool covering) {
        if (!TarnAdsManager::pauseGame) return;
        if (covering) {
            TarnAdsManager::pauseGame->Pause();
        } else {
            TarnAdsManager::pauseGame->UnPause();
        }
    });
    // Started last, so the listener and the hook are in place before the network can report
    // anything.
    network->Initialize();
}

bool TarnAdsNativeStandIn::IsRewardAdReady() { return network->IsReady(StandInAdNetwork::kOwnUnit); }

void TarnAdsNativeStandIn::ShowRewardAd() { network->Show(StandInAdNetwork::kOwnUnit); }

bool TarnAdsNativeStandIn::HasHigherEcpmAdCompareMopub(const std::string&) {
    // The comparison is strict: with a mediationBid of 2.0 a bid of 2.0 answers false and 2.1
    // answers true, provided a video is ready.
    return IsRewardAdReady() && network->Config().bid > mediationBid;
}

}  // namespace tumbla
