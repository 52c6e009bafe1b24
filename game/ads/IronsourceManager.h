#pragma once
// The second offerwall service: initialised at enable, asked for its
// credits every 5 minutes once a wall has been available and again 1 s
// after the wall closes; every credit of at least 1 unit is paid as energy
// (OfferwallManager::Credit).
//
// A credit is paid once: the service's running total of handed-over
// credits is remembered in the preferences ("offerwall_credits_total"), and
// an answer whose total does not go beyond the remembered one (a repeated
// callback, a replay) pays nothing; one that does pays at most the growth.
//
// The service's callbacks arrive on its own thread and are handed to the
// main thread (Loom) before they touch anything.

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"

namespace tumbla {

class StandInCreditsOfferwall;

class IronsourceManager : public Component {
public:
    static constexpr const char* kBalanceChecker = "BalanceCheckerIronsource";
    static constexpr const char* kAdUnit = "offerwall";
    static constexpr const char* PREFS_TOTAL = "offerwall_credits_total";

    bool isInited = false;

    static void SetService(std::shared_ptr<StandInCreditsOfferwall> service);
    static std::shared_ptr<StandInCreditsOfferwall> Service();
    // What the list asks of the SDK.
    static bool IsOfferwallAvailable();
    static void ShowOfferwall();

    void StartBalanceChecker(float delay);
    void StopBalanceChecker();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;

    // The service's callbacks, on the main thread.
    void OnOfferwallAvailable(bool canShow);
    void OnOfferwallOpened();
    void OnOfferwallClosed();
    void OnOfferwallShowFailed(int32_t code, const std::string& description);
    void OnOfferwallCredited(const nlohmann::json& credited);
    void OnGetOfferwallCreditsFailed(int32_t code, const std::string& description);

    static void ResetForTests();

private:
    void Subscribe();
    void Unsubscribe();

    bool subscribed = false;
};

}  // namespace tumbla
