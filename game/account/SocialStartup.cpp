#include "game/account/SocialStartup.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/AutomationDriver.h"
#include "engine/app/EngineApp.h"
#include "engine/automation/AutomationSteps.h"
#include "engine/core/World.h"
#include "game/account/FBBindHelper.h"
#include "game/account/FBUtil.h"
#include "game/account/UISocialPanels.h"
#include "game/core/UI.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "services/sdk/SocialConsentOverlay.h"
#include "services/sdk/SocialLogin.h"

namespace tumbla {

void SocialStartup::Install(World& world) {
    UISocialPanels::Register();
    AutomationDriver::AddDumpProvider("social", [](World&) { return FBBindHelper::Dump(); });
    // The cast gives null when the active SDK is missing or is another class, and then neither the
    // picture nor the consent hook is touched.
    auto* standIn = dynamic_cast<SocialStandIn*>(FBUtil::Sdk());
    if (!standIn) return;
    // A bound stand-in profile keeps the picture address of the run it was
    // bound in; its avatar page moves with the embedded backends' port.
    FBBindHelper::Server server = FBBindHelper::CurrentServer();
    // The current server is taken, changed in this one entry and set back, so its other entries
    // stay as they were. The address is translated at each request, not once at installation.
    server.getImage = [](const std::string& url, VeskWebRequestUtil::ImageCompletion done) {
        VeskWebRequestUtil::GetImage(SocialStandIn::CurrentPictureUrl(url), std::move(done));
    };
    FBBindHelper::SetServer(std::move(server));
    EngineApp* app = EngineApp::Current();
    // Without a window there is nobody to ask, so no prompt is set.
    if (app && app->Backend().HasWindow()) {
        // The prompt keeps a plain pointer to the world, so the world must outlive any use of the
        // prompt.
        World* w = &world;
        standIn->SetConsentPrompt([w](const std::string& profileName, std::function<void(bool)> answer) {
            SocialConsentOverlay::Show(*w, profileName, std::move(answer));
        });
    }
}

void SocialStartup::ResetForTests() {
    AutomationDriver::RemoveDumpProvider("social");
    FBBindHelper::ResetForTests();
}

namespace SocialSteps {
namespace {

// Just "fail" takes a second word, and it must be check or bind; "login bind" is refused like an
// unknown word. The result holds both keys even when `sub` is empty.
std::optional<nlohmann::json> Parse(const nlohmann::json& step, std::string& error) {
    const std::string what = step.value("what", std::string());
    const std::string sub = step.value("sub", std::string());
    const bool ok = ((what == "entry" || what == "login" || what == "cover" || what == "yes") && sub.empty()) ||
                    (what == "fail" && (sub == "check" || sub == "bind"));
    if (!ok) {
        error = "needs entry, login, cover, yes or fail check|bind";
        return std::nullopt;
    }
    return nlohmann::json{{"what", what}, {"sub", sub}};
}

// Relies on Parse having run: reading a missing key from a const JSON object is undefined, and
// Parse puts "what" and "sub" in every result. An absent panel manager is reported as the panel
// not being open.
nlohmann::json Run(World&, const nlohmann::json& args) {
    const std::string what = args["what"].get<std::string>();
    PanelManager* panels = PanelManager::Instance();
    if (what == "entry") return {{"shown", FBBindHelper::OpenAccountEntry()}};
    if (what == "fail") {
        FBBindHelper::FailNext(args["sub"].get<std::string>());
        return {{"failNext", args["sub"]}};
    }
    if (what == "login") {
        UIFacebookPanel* panel = panels ? panels->GetPanel<UIFacebookPanel>(UI::UIFACEBOOKPANEL) : nullptr;
        if (!panel) return {{"error", "UIFacebookPanel is not open"}};
        panel->OnClickLogin();
        return {{"isBinding", panel->isBinding}};
    }
    if (what == "yes") {
        UICoverPanel* cover = panels ? panels->GetPanel<UICoverPanel>(UI::UICOVERPANEL) : nullptr;
        if (!cover) return {{"error", "UICoverPanel is not open"}};
        cover->OnClickYes();
        // The panel is read again after its click handler, so OnClickYes must not destroy it on
        // the spot.
        return {{"covering", cover->covering}};
    }
    // "cover" is the one word left here, since the other four have returned above. It needs a
    // bound profile, because the panel is opened for that profile.
    const FBUserInfo& fb = UserData::AccountInfo()->fbUserInfo;
    if (fb.IsDefault()) return {{"error", "no profile is bound"}};
    UICoverPanel* cover = UICoverPanel::Show(fb, UserInfoRecord{});
    if (!cover) return {{"error", "UICoverPanel could not be shown"}};
    return {{"shown", UI::UICOVERPANEL}};
}

}  // namespace

void Register() {
    AutomationSteps::StepDef def;
    def.name = "social";
    def.synopsis = "social entry|login|cover|yes|fail check|bind";
    def.help = "the account entry, the open login panel's button, a cover panel for the bound profile, the open "
               "cover panel's yes button, or one scripted check or bind failure";
    // These name the words in the order they are typed: "social fail bind" becomes what = fail and
    // sub = bind.
    def.shortKeys = {"what", "sub"};
    def.parse = Parse;
    def.handler = Run;
    AutomationSteps::Register(std::move(def));
}

}  // namespace SocialSteps
}  // namespace tumbla
