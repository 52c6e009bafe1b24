#pragma once
// The login screen ("UILoginPanel"): the first panel the player sees. It
// loads the game scene in the background behind its progress bar, starts
// the local server, makes sure the player's country is known, logs in,
// starts the services that need a logged-in player (ads, push texts, phone
// zones, the backend login report, the cash rules) and, once the scene and
// the login are both ready, hands over to the main screen.
//
// The flow, one step per callback:
//   Awake          bar 0, "V" + version, scene load (activation held back),
//                  ShadowServerManager::InitServer -> TryGetS3, device refresh
//   TryGetS3       the web cash page check; false: net panel (Layer1), retry or quit
//   Login          no stored country: look it up and wait; a failed lookup
//                  shows the net panel on Layer4 (retry or quit). A stored
//                  country: refresh it in the background, log in at once
//   OnLoginFinish  reload the language once when the country changed it;
//                  ads, push texts and phone zones start without waiting
//   OnLoginSuccess the backend login report; unless a forced update (type 2
//                  with a URL) the bar goes to 1 in 0.2 s and the scene may
//                  activate; the cash rules
//   GetCashRule    stored on success; otherwise the net panel (Layer1) with
//                  retry only. Static: it outlives the panel.
//   scene ready    close the login, open the main screen and the fly-in
//                  layer, and the guide panel while the guide step is 4 or less
//
// The bar only moves forward: each higher load progress tweens it over 2 s
// (in-quint); the final 0.2 s tween to 1 stops those.
//
// The game's start-up calls Configure before the panel opens, and Open at
// its first frame; the end of the language load calls Open as well (the
// panel opens at the later of the two, and a second Open only re-shows it).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handles.h"
#include "engine/tween/Tween.h"
#include "game/net/ResponseData.h"
#include "game/net/ServerRecords.h"

namespace tumbla {

class HttpClient;
class IDeviceInfo;
class SceneLoadOperation;

// Where the start-up stands; the `player.phase` dump shows its name.
enum class LoginPhase { NotStarted, WaitingForTime, LoggingIn, LoadingScene, Ready, Failed };

struct UILoginDef {
    HttpClient* http = nullptr;      // network time and the backends; must outlive the run
    IDeviceInfo* device = nullptr;   // the backend login report's device refresh; nullptr: none
    std::string scene = "Main";      // the resource "scenes/<scene>"
    bool mainScreen = true;          // the main screen and the fly-in layer after login
    bool guide = false;              // and the tutorial while its step is at most 4 (UIGuidePanel::OpenAtLogin)
};

class UILogin : public Component {
public:
    static constexpr float kProgressTweenSeconds = 2.0f;
    static constexpr float kFinishTweenSeconds = 0.2f;
    static constexpr int32_t kLastGuideStep = 4;  // the guide panel opens while the step is at most this
    static constexpr int32_t kForcedUpdate = 2;   // version_update.type that keeps the player on the bar

    // Before the panel opens (the game's start-up).
    static void Configure(UILoginDef def);
    // Marks one of the two conditions (language loaded, frames running) and
    // opens the panel once both hold; later calls re-show the open panel.
    static void LanguageLoaded();
    static void FramesRunning();

    // True while the first run waits for the country lookup's answer (the
    // automation driver lets no frame pass meanwhile, see SetSettleHook).
    static bool WaitingForAnswer();
    // The country in a lookup answer: {"status":1,"data":{"country":..}} or
    // the stand-in's {"country":..}; only two or three letters are taken.
    static std::optional<std::string> CountryOf(bool isSuccess, const std::string& text);

    static LoginPhase Phase();
    static void SetPhase(LoginPhase phase);
    static const char* PhaseName(LoginPhase phase);
    // The open login screen, or nullptr.
    static UILogin* Instance();
    // {"phase", "open", "bar", "initLanguageFlag", "forcedUpdate"} for the ui dump.
    static nlohmann::json Dump();
    static void ResetForTests();

    // Fetches the cash rules; failures show the net panel (retry only).
    static void GetCashRule();

    void Awake() override;
    void OnDestroy() override;

    float BarValue() const;
    bool initLanguageFlag = false;

private:
    void TryGetS3();
    void Login();
    void OnCountryAnswer(bool isSuccess, const std::string& text);
    void OnLoginFinish(const ResponseData<LoginResult>& resp);
    void InitLanguage(std::function<void()> onFinish);
    void OnLoginSuccess(const ResponseData<LoginResult>& resp);
    void OnProgress(float progress);
    void OnSceneLoaded();
    Routine ReloadLanguage(std::function<void()> onFinish);

    ComponentRef<UILogin> Self();

    ObjectHandle loadingBar;
    ObjectHandle txtVersion;
    ObjectHandle appleNote;
    std::shared_ptr<SceneLoadOperation> sceneAsyncOperation;
    // The backend login report (TarnAalyticsLogin) lives with the flow, not the
    // panel: it may still be waiting for the device refresh after the hand-over.
    float recordedProgress = 0.0f;
    bool finishing = false;  // the 0.2 s tween to 1 has started; the load no longer moves the bar
    Tween barTween;
};

}  // namespace tumbla
