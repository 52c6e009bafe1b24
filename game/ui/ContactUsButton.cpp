/*
 * Composes a support mail from settings, account, version and device data and hands it to
 * EmailUtil on a tap. Send gathers the values; Subject, Body and OsText build the text from their
 * arguments alone, so the wording can be tested without a device or an account.
 */
#include "game/ui/ContactUsButton.h"

#include "engine/core/GameObject.h"
#include "engine/settings/Settings.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/EmailUtil.h"
#include "game/foundation/Log.h"
#include "game/foundation/UtilUi.h"
#include "game/state/Account.h"
#include "game/state/UserData.h"
#include "game/state/VersionInfo.h"
#include "services/device/OsDevice.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "ContactUsButton";

// The result is a view into the caller's text and must not outlive it. Text made only of
// whitespace gives an empty view.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

}  // namespace

void ContactUsButton::Awake() {
    auto* button = Owner().GetComponent<Button>();
    if (!button) {
        Log::E(kTag, "{0} has no Button: the contact button does nothing", Owner().name);
        return;
    }
    // Send is static, so the handler captures nothing and does not depend on this component
    // staying alive.
    Util::AddClick(*button, [] { Send(); });
}

std::string ContactUsButton::Subject(std::string_view product) {
    return "[" + std::string(product) + "]" + " [Android]";
}

std::string ContactUsButton::OsText(std::string_view systemDescription) {
    // "Android OS 13 / API-33" is cut to "Android OS 13 ", trimmed, and ends as "Android 13".
    // Without a slash, find gives npos and substr keeps the whole text.
    std::string os(Trim(systemDescription.substr(0, systemDescription.find('/'))));
    const std::string_view androidOs = "Android OS";
    if (const auto at = os.find(androidOs); at != std::string::npos) os.replace(at, androidOs.size(), "Android");
    return os;
}

std::string ContactUsButton::Body(std::string_view product, std::string_view version, std::string_view model,
                                  std::string_view systemDescription, std::string_view advertisingId) {
    std::string body = "[" + std::string(product) + " " + std::string(version) + "] [" + std::string(model) + "] [" +
                       OsText(systemDescription) + "]";
    if (!advertisingId.empty()) body += " [" + std::string(advertisingId) + "]";
    return body;
}

bool ContactUsButton::Send() {
    const Settings& settings = Settings::Global();
    const std::string product = settings.GetString("app.productName");
    const auto version = UserData::VersionInfo();
    const auto account = UserData::AccountInfo();
    // The model stored in the account wins; the device is asked only when there is no account or
    // its model is empty.
    const std::string model = account && !account->model.empty() ? account->model : OsDevice::Model();
    const std::string idfa = account ? account->idfa : std::string();
    return EmailUtil::Send(settings.GetString("support.email"), Subject(product),
                           Body(product, version ? version->versionName : std::string(), model,
                                OsDevice::OperatingSystem(), idfa));
}

}  // namespace tumbla
