/*
 * Builds the UI root and connects other subsystems to it through doors, sources and dump
 * providers. Install first registers the components, then instantiates the root template, and
 * connects the rest only once a PanelManager was found on it. The doors and dump providers hold no
 * pointer to the manager: they ask for the live instance at each call. ResetForTests takes down
 * connections that would otherwise outlive the world.
 */
#include "game/ui/UiStartup.h"

#include "engine/app/AutomationDriver.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "services/sdk/DeviceInfoService.h"
#include "engine/ui/EventSystem.h"
#include "game/board/BoardDoors.h"
#include "game/foundation/Log.h"
#include "game/foundation/UtilApp.h"
#include "game/foundation/UtilUi.h"
#include "game/presentation/LocalizationManager.h"
#include "game/state/UserData.h"
#include "game/ui/GuideSteps.h"
#include "game/ui/MainScreenDoors.h"
#include "game/ui/OfferwallDoor.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelTemplates.h"
#include "game/ui/RefillDump.h"
#include "game/ui/UIPlaceholderPanel.h"
#include "game/ui/UiDump.h"
#include "game/ui/UiPanelRegistry.h"
#include "game/ui/UiTextFor.h"

namespace tumbla {

namespace {
constexpr const char* kTag = "UiStartup";

// Toasts of every subsystem go to the panel manager's toast.
class PanelToastDoor : public Util::ToastDoor {
public:
    void ShowToast(const std::string& text, int style) override {
        // Without a live manager the toast is dropped.
        if (PanelManager* m = PanelManager::Instance()) m->ShowContent(text, style);
    }
};

// The board opens its panels (refills, offline reward, ...) through the manager
// and drops nothing while the pointer is over a widget.
class PanelManagerBoardDoor : public BoardPanelsDoor {
public:
    void ShowPanel(const std::string& panelName) override {
        if (PanelManager* m = PanelManager::Instance()) m->Show(panelName);
    }
    void ShowFlyIn(GameObject& item) override { CoinFlyDoor::Get().ShowFlyIn(item); }
    bool IsPointerOverUi(int pointerId) override {
        EventSystem* events = EventSystem::Current();
        // Without an event system no widget can be under the pointer, so the answer is false and
        // the board may take the tap.
        return events && events->IsPointerOverUI(pointerId);
    }
    bool ShouldShowOfferwall() override { return OfferwallDoor::Get().ShouldShowOfferwall(); }
};
}  // namespace

PanelManager* UiStartup::Install(World& world) {
    // A live manager ends the call before anything is registered, built or installed a second
    // time.
    if (PanelManager* live = PanelManager::Instance()) return live;
    // Has to come before Instantiate, which needs the component names to build the root's
    // components.
    RegisterUiPanels();
    GameObject* root = world.Instantiate(PanelTemplates::Load(kRootTemplate));
    if (!root) {
        Log::E(kTag, "no UI root ({0}): panels stay closed", kRootTemplate);
        return nullptr;
    }
    root->name = PanelManager::kRootName;
    // The root has to survive scene changes, since the manager and the panels under it serve the
    // whole game.
    world.DontDestroyOnLoad(*root);
    PanelManager* panels = root->GetComponent<PanelManager>();
    if (!panels) {
        Log::E(kTag, "the UI root has no PanelManager");
        return nullptr;
    }
    // Set before Install returns, so the first Show by a caller already has a template to fall
    // back on.
    panels->SetPlaceholderTemplate(UIPlaceholderPanel::kTemplate);

    // Before a language file has loaded (tools, tests) labels keep their English.
    SetUiTextSource([](int32_t key) {
        LocalizationManager& texts = LocalizationManager::Instance();
        // An empty string makes UiTextFor use its fallback; without this test the label would show
        // whatever Get returns with no table loaded.
        return texts.LoadedFile().empty() ? std::string() : texts.Get(key);
    });
    Util::ToastDoor::Install(std::make_unique<PanelToastDoor>());
    BoardPanelsDoor::Install(std::make_unique<PanelManagerBoardDoor>());
    // A desktop has nothing to buzz: the request is a log line.
    Util::SetVibration([] { return UserData::VibrateFlag() == 0; }, [] { Log::V(kTag, "vibrate"); });
    Util::SetNetworkStateSource([] { return static_cast<int32_t>(DeviceInfoService::GetNetworkState()); });
    // DumpUi accepts a null manager, so this provider may run after the UI root has gone.
    AutomationDriver::AddDumpProvider("ui", [](World&) { return DumpUi(PanelManager::Instance()); });
    AutomationDriver::AddDumpProvider("refill", [](World&) { return DumpRefill(PanelManager::Instance()); });
    GuideSteps::InstallDump();
    return panels;
}

void UiStartup::ResetForTests() {
    AutomationDriver::RemoveDumpProvider("ui");
    AutomationDriver::RemoveDumpProvider("refill");
    GuideSteps::RemoveDump();
    Util::ToastDoor::Reset();
    // An empty source puts UiTextFor back to the fallback texts.
    SetUiTextSource({});
    Util::ResetAppForTests();
    PanelTemplates::ResetForTests();
}

}  // namespace tumbla
