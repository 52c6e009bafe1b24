#pragma once
// The first offerwall service: connection, the content of its one
// placement, and the balance checks that turn its currency into energy.
//
// Lifecycle (all from the engine's hooks and the service's callbacks):
// enable → connect (retried every 60 s by "ConnectChecker") → request the
// placements' content → the player opens the wall (OfferwallListController)
// → the wall is dismissed → "BalanceChecker" asks for the balance every
// second → a balance of at least 1 is spent whole → the spend's answer pays
// the spent amount once (OfferwallManager::Credit) and stops the checker.
// A zero balance stops the checker too; a balance or spend failure restarts
// it after 5 s.
//
// The service's callbacks arrive on its own thread and are handed to the
// main thread (Loom) before they touch anything. One instance, published in
// `instance` at Start.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace tumbla {

class StandInBalanceOfferwall;

// The service's placement object: a named piece of content to load and show.
class TJPlacement {
public:
    TJPlacement(std::string name, std::weak_ptr<StandInBalanceOfferwall> service);
    const std::string& GetName() const { return name; }
    bool IsContentReady() const;
    void RequestContent();
    // Opens the wall when the content is ready; false otherwise.
    bool ShowContent();

private:
    std::string name;
    std::weak_ptr<StandInBalanceOfferwall> service;
};

class TapjoyManager : public Component {
public:
    static constexpr const char* kPlacement = "Tokens Offerwall";
    static constexpr const char* kConnectChecker = "ConnectChecker";
    static constexpr const char* kBalanceChecker = "BalanceChecker";

    static inline TapjoyManager* instance = nullptr;

    std::vector<std::string> placementNames{kPlacement};
    std::map<std::string, std::shared_ptr<TJPlacement>> placements;
    int32_t spendAmount = 0;

    // The service every instance talks to (set at the game's start-up).
    static void SetService(std::shared_ptr<StandInBalanceOfferwall> service);
    static std::shared_ptr<StandInBalanceOfferwall> Service();

    TJPlacement* GetPlacement(const std::string& placementName) const;
    void StartBalanceChecker(float delay);
    void StopBalanceChecker();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The service's callbacks, on the main thread.
    void OnConnectSuccess();
    void OnGetCurrencyBalanceResponse(const std::string& currencyName, int32_t balance);
    void OnGetCurrencyBalanceResponseFailure(const std::string& error);
    void OnSpendCurrencyResponse(const std::string& currencyName, int32_t balance);
    void OnSpendCurrencyResponseFailure(const std::string& error);
    void OnRequestSuccess(const std::string& placement, bool contentAvailable);
    void OnRequestFailure(const std::string& placement, const std::string& error);
    void OnContentReady(const std::string& placement);
    void OnContentShow(const std::string& placement);
    void OnContentDismiss(const std::string& placement);
    void OnEarnedCurrency(const std::string& currencyName, int32_t amount);

    static void ResetForTests();

private:
    void TryConnect();
    void RequestContents();
    void Subscribe();
    void Unsubscribe();

    bool subscribed = false;
};

}  // namespace tumbla
