/*
 * Runs the start-up on two tracks that meet in HandOver: a scene load whose activation is held
 * back, and a chain of network callbacks in which one step starts the next. Awake starts both.
 * OnLoginSuccess fills the bar and then lets the scene activate, after which OnSceneLoaded hands
 * over. Callbacks that need the panel hold a ComponentRef and do nothing to it once it has gone,
 * while state that must outlast the panel sits behind S(). Configure has to come first, since
 * Awake reads the scene name, HTTP client and device it stores.
 */
#include "game/account/UILogin.h"

#include <algorithm>
#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/framework/SceneLoadManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTweens.h"
#include "game/account/CashRuleManager.h"
#include "game/account/PhoneZoneConfig.h"
#include "game/ads/ADManager.h"
#include "game/core/GlobalData.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/foundation/UtilApp.h"
#include "game/localserver/ShadowServerManager.h"
#include "game/net/CashServerHelper.h"
#include "game/net/TarnAalyticsLogin.h"
#include "game/net/TarnAnalytics.h"
#include "game/presentation/LanguageHelper.h"
#include "game/presentation/LocalizationManager.h"
#include "game/remoteconfig/LocalPushController.h"
#include "game/state/Account.h"
#include "game/state/UserData.h"
#include "game/state/VersionInfo.h"
#include "game/ui/MainScreen.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"
#include "game/ui/PanelTemplates.h"
#include "game/ui/UIGuidePanel.h"
#include "game/ui/UiDump.h"
#include "game/ui/UINetPanel.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "UILogin";
constexpr const char* kLoaderObject = "SceneLoadManager";

// The flow's process-wide part: it outlives the panel (the cash-rule retry
// and the backend login report run on after the hand-over).
struct LoginState {
    UILoginDef def;
    LoginPhase phase = LoginPhase::NotStarted;
    bool languageLoaded = false;
    bool framesRunning = false;
    bool forcedUpdate = false;
    bool waitingForCountry = false;
    ComponentRef<UILogin> instance;
    std::unique_ptr<TarnAalyticsLogin> tarnAalyticsLogin;
};

// Never destroyed: at process exit the timers the backend login report
// stops in its destructor are already gone (static destruction order), so
// the state is left to the operating system. Tests reset it in place.
LoginState& S() {
    static LoginState* state = new LoginState();
    return *state;
}

// In place: the device refresh holds the same record and stores it again.
void StoreCountry(const std::string& country) {
    std::shared_ptr<Account> account = UserData::AccountInfo();
    if (!account) account = std::make_shared<Account>();
    account->country = country;
    UserData::SetAccountInfo(account);
    UserData::SaveData();
}

// The net panel on `layer`; without `closable` its close button is hidden
// (the player can only retry).
void ShowNetPanel(int32_t layer, UINetPanel::Action retry, UINetPanel::Action close, bool closable) {
    PanelManager* panels = PanelManager::Instance();
    if (!panels) {
        Log::E(kTag, "no panel manager for the net panel");
        return;
    }
    GameObject* panel = panels->Show(UI::UINETPANEL, layer).Get();
    UINetPanel* net = panel ? panel->GetComponent<UINetPanel>() : nullptr;
    if (!net) {
        Log::E(kTag, "the net panel could not be shown");
        return;
    }
    net->SetAction(std::move(retry), std::move(close));
    if (GameObject* closeBtn = FindInPanel(*panel, "closeBtn")) closeBtn->SetActive(closable);
}

// Falls back to a bare object when there is no panel manager or Show fails. The instance check
// keeps a repeated call from adding a second UILogin, which would start a second scene load and
// login.
void OpenPanel() {
    PanelManager* panels = PanelManager::Instance();
    if (panels && panels->Show(UI::UILOGINPANEL)) return;
    if (S().instance) return;
    // Without a UI the flow still runs, on a bare object.
    World* world = World::Current();
    if (!world) return;
    Log::W(kTag, "no login panel to show: logging in without a screen");
    GameObject& bare = world->CreateObject(UI::UILOGINPANEL);
    world->DontDestroyOnLoad(bare);
    bare.AddComponent<UILogin>();
}

// Reached from OnSceneLoaded, or from the end of OnLoginSuccess when the load failed or never
// began. A failed scene still closes the login and opens the main screen; the phase is what tells
// the two outcomes apart.
void HandOver(bool sceneOk) {
    S().phase = sceneOk ? LoginPhase::Ready : LoginPhase::Failed;
    PanelManager* panels = PanelManager::Instance();
    if (panels) {
        panels->Close(UI::UILOGINPANEL);
    } else if (UILogin* login = S().instance.Get()) {
        login->Owner().GetWorld().Destroy(login->Owner());
    }
    if (!S().def.mainScreen) return;
    MainScreen::Open();
    // The tutorial points at the board: it opens once the scene is there.
    if (S().def.guide) UIGuidePanel::OpenAtLogin();
}

}  // namespace

void UILogin::Configure(UILoginDef def) {
    S().def = std::move(def);
    SetUiDumpField("login", [] { return Dump(); });
}

void UILogin::LanguageLoaded() {
    S().languageLoaded = true;
    if (S().framesRunning) OpenPanel();
}

void UILogin::FramesRunning() {
    S().framesRunning = true;
    if (S().languageLoaded) OpenPanel();
}

// Only a code of two or three letters is taken: the country ends up in
// configuration file names and URLs.
std::optional<std::string> UILogin::CountryOf(bool isSuccess, const std::string& text) {
    if (!isSuccess) return std::nullopt;
    // The third argument turns exceptions off: text that is no JSON gives a discarded value, which
    // is not an object and so fails the next check.
    const nlohmann::json answer = nlohmann::json::parse(text, nullptr, false);
    if (!answer.is_object()) return std::nullopt;
    const nlohmann::json* holder = &answer;
    // The presence of status selects the form. {"status":1,"data":{"country":"DE"}} gives DE and
    // {"country":"USA"} gives USA, while a status of 0, or of "1" as a string, is refused even
    // when a country stands beside it.
    if (answer.contains("status")) {
        const auto& status = answer["status"];
        if (!status.is_number_integer() || status.get<int64_t>() != 1) return std::nullopt;
        if (!answer.contains("data") || !answer["data"].is_object()) return std::nullopt;
        holder = &answer["data"];
    }
    if (!holder->contains("country") || !(*holder)["country"].is_string()) return std::nullopt;
    const std::string country = (*holder)["country"].get<std::string>();
    if (country.size() < 2 || country.size() > 3) return std::nullopt;
    // The parameter is unsigned char because isalpha is undefined for negative values, which a
    // plain char can hold for bytes above 127. "D1" passes the length check and fails here.
    if (!std::all_of(country.begin(), country.end(), [](unsigned char c) { return std::isalpha(c) != 0; }))
        return std::nullopt;
    return country;
}

bool UILogin::WaitingForAnswer() {
    // Without an attribution id the lookup waits on a timer, not on an answer.
    return S().waitingForCountry && !TarnAnalytics::ResolveAfId().empty();
}

LoginPhase UILogin::Phase() { return S().phase; }
void UILogin::SetPhase(LoginPhase phase) { S().phase = phase; }

const char* UILogin::PhaseName(LoginPhase phase) {
    switch (phase) {
        case LoginPhase::NotStarted: return "NotStarted";
        case LoginPhase::WaitingForTime: return "WaitingForTime";
        case LoginPhase::LoggingIn: return "LoggingIn";
        case LoginPhase::LoadingScene: return "LoadingScene";
        case LoginPhase::Ready: return "Ready";
        case LoginPhase::Failed: return "Failed";
    }
    return "?";
}

UILogin* UILogin::Instance() { return S().instance.Get(); }

// The bar is null without a login panel, which sets it apart from 0, an open panel whose bar is
// still empty.
nlohmann::json UILogin::Dump() {
    const UILogin* login = Instance();
    return {{"phase", PhaseName(S().phase)},
            {"open", login != nullptr},
            {"bar", login ? nlohmann::json(login->BarValue()) : nlohmann::json(nullptr)},
            {"initLanguageFlag", login ? login->initLanguageFlag : false},
            {"forcedUpdate", S().forcedUpdate}};
}

// The report object is destroyed before the assignment, which then returns every field to its
// default, def included, so a test has to call Configure again.
void UILogin::ResetForTests() {
    SetUiDumpField("login", {});
    LoginState& s = S();
    s.tarnAalyticsLogin.reset();
    s = LoginState{};
}

ComponentRef<UILogin> UILogin::Self() { return ComponentRef<UILogin>::From(this); }

float UILogin::BarValue() const {
    GameObject* bar = loadingBar.Get();
    const UiImage* image = bar ? bar->GetComponent<UiImage>() : nullptr;
    return image ? image->fillAmount : 0.0f;
}

// Starts the scene load first, so that it runs while the server check and the login go on. Without
// an HTTP client the phase turns to Failed and neither the login chain nor the device refresh
// starts.
void UILogin::Awake() {
    LoginState& s = S();
    s.instance = Self();
    GameObject& panel = Owner();
    if (GameObject* o = FindInPanel(panel, "appleNote")) {
        appleNote = o->Handle();
        o->SetActive(false);
    }
    if (GameObject* o = FindInPanel(panel, "txtVersion")) txtVersion = o->Handle();
    if (GameObject* o = FindInPanel(panel, "loadingBar")) loadingBar = o->Handle();
    const auto version = UserData::VersionInfo();
    SetPanelText(panel, "txtVersion", "V" + (version ? version->versionName : std::string("0.0.0")));
    if (GameObject* bar = loadingBar.Get())
        if (auto* image = bar->GetComponent<UiImage>()) image->fillAmount = 0.0f;
    recordedProgress = 0.0f;

    // The scene loads on a loader of its own, which outlives this panel.
    World& world = panel.GetWorld();
    GameObject* loaderObject = world.Find(kLoaderObject);
    if (!loaderObject) {
        loaderObject = &world.CreateObject(kLoaderObject);
        world.DontDestroyOnLoad(*loaderObject);
    }
    auto* loader = loaderObject->GetComponent<SceneLoadManager>();
    if (!loader) loader = &loaderObject->AddComponent<SceneLoadManager>();
    const ComponentRef<UILogin> self = Self();
    sceneAsyncOperation = loader->LoadSceneAsync(
        s.def.scene,
        [self](float f) {
            if (UILogin* login = self.Get()) login->OnProgress(f);
        },
        [self] {
            if (UILogin* login = self.Get()) login->OnSceneLoaded();
        });
    // Held until OnLoginSuccess allows it; otherwise a fast load could switch scenes and hand over
    // before the login has answered.
    if (sceneAsyncOperation) sceneAsyncOperation->allowSceneActivation = false;

    if (!s.def.http) {
        Log::E(kTag, "no HTTP client configured: the local server cannot start");
        s.phase = LoginPhase::Failed;
        return;
    }
    ShadowServerManager::InitServer(*s.def.http, [self] {
        if (UILogin* login = self.Get()) login->TryGetS3();
    });
    // Made before the login so that the refresh can run alongside it. OnLoginSuccess later calls
    // ReadyToLogin on this object; with no device there is none, and that call is skipped.
    if (s.def.device) {
        s.tarnAalyticsLogin = std::make_unique<TarnAalyticsLogin>(*s.def.device);
        s.tarnAalyticsLogin->RefreshDeviceInfo();
    }
}

// The tween works on this panel's image, so it must not go on after the panel has gone.
void UILogin::OnDestroy() {
    barTween.Kill();
}

// recordedProgress is the highest load report so far, BarValue what the screen shows, which lags
// behind while a tween runs. With reports of 0.3 and then 0.6 while the bar stands at 0.1, the
// tween to 0.3 is killed and one to 0.6 takes over; a later report of 0.5 is dropped by the first
// check.
void UILogin::OnProgress(float f) {
    if (f <= recordedProgress) return;
    recordedProgress = f;
    // Once finishing is set, a late report must not kill the final tween, because its OnComplete
    // is what allows the scene to activate.
    if (finishing || f <= BarValue()) return;
    GameObject* bar = loadingBar.Get();
    auto* image = bar ? bar->GetComponent<UiImage>() : nullptr;
    if (!image) return;
    barTween.Kill();
    barTween = Tweens::DOFillAmount(*image, f, kProgressTweenSeconds).SetEase(Ease::InQuint);
}

void UILogin::TryGetS3() {
    S().phase = LoginPhase::LoggingIn;
    const ComponentRef<UILogin> self = Self();
    CashServerHelper::TryGetS3([self](bool ok) {
        UILogin* login = self.Get();
        if (!login) return;
        if (ok) {
            login->Login();
            return;
        }
        ShowNetPanel(
            1,
            [self] {
                if (UILogin* l = self.Get()) l->TryGetS3();
            },
            [] { Util::ExitApp(); }, true);
    });
}

void UILogin::Login() {
    const auto account = UserData::AccountInfo();
    const std::string stored = account ? account->country : std::string();
    Log::I(kTag, ">>> country: {0}", stored);
    const ComponentRef<UILogin> self = Self();
    if (stored.empty()) {
        S().waitingForCountry = true;
        TarnAnalytics::GetCountry([self](bool isSuccess, const std::string& text) {
            // Cleared before the panel is looked up, so WaitingForAnswer does not stay true when
            // the panel has gone.
            S().waitingForCountry = false;
            if (UILogin* login = self.Get()) login->OnCountryAnswer(isSuccess, text);
        });
        return;
    }
    // A later run: refresh the stored country quietly; the login goes on.
    TarnAnalytics::GetCountry([](bool isSuccess, const std::string& text) {
        Log::I(kTag, ">>> country response1: {0} {1}", isSuccess, text);
        // Goes into the account record alone: GlobalData::country and initLanguageFlag stay as
        // they are, so this answer does not trigger a language reload. A failed lookup keeps the
        // stored value.
        if (const auto country = CountryOf(isSuccess, text)) StoreCountry(*country);
    });
    CashServerHelper::Login([self](const ResponseData<LoginResult>& r) {
        if (UILogin* login = self.Get()) login->OnLoginFinish(r);
    });
}

void UILogin::OnCountryAnswer(bool isSuccess, const std::string& text) {
    Log::I(kTag, ">>> country response: {0} {1}", isSuccess, text);
    const ComponentRef<UILogin> self = Self();
    const auto country = CountryOf(isSuccess, text);
    if (!country) {
        Log::W(kTag, "the country lookup failed: {0}", isSuccess ? text : "request failed: " + text);
        ShowNetPanel(
            4,
            [self] {
                if (UILogin* l = self.Get()) l->Login();
            },
            [] { Util::ExitApp(); }, true);
        return;
    }
    Log::I(kTag, "country {0}", *country);
    StoreCountry(*country);
    // Compared before the assignment below, which would make the two equal. If GlobalData::country
    // is "US", an answer of "DE" sets the flag and OnLoginFinish reloads the language; an answer
    // of "US" does not.
    initLanguageFlag = *country != GlobalData::country;
    GlobalData::country = *country;
    CashServerHelper::Login([self](const ResponseData<LoginResult>& r) {
        if (UILogin* login = self.Get()) login->OnLoginFinish(r);
    });
}

void UILogin::OnLoginFinish(const ResponseData<LoginResult>& resp) {
    if (!resp.IsSuccess())
        Log::E(kTag, "login answered {0}: {1}", resp.code, resp.message.value_or(std::string()));
    S().phase = LoginPhase::LoadingScene;
    const ComponentRef<UILogin> self = Self();
    // Copies resp, because the language reload may finish after this callback has returned and the
    // reference is no longer valid.
    auto next = [self, resp] {
        if (UILogin* login = self.Get()) login->OnLoginSuccess(resp);
    };
    if (initLanguageFlag) {
        InitLanguage(std::move(next));
    } else {
        next();
    }
    // These need a logged-in player but nobody waits for them.
    ADManager::Init();
    LocalPushController::FetchPushMsg(3);
    PhoneZoneConfig::FetchConfig(3);
}

void UILogin::InitLanguage(std::function<void()> onFinish) {
    LocalizationManager::Instance().InitLanguage();
    StartRoutine(ReloadLanguage(std::move(onFinish)));
}

// onFinish is taken by value so that it lives in the coroutine's frame across the wait. The texts
// are applied and the flag cleared before it runs, so the login goes on in the new language.
Routine UILogin::ReloadLanguage(std::function<void()> onFinish) {
    // The reload's end re-shows this panel (LanguageLoaded), which only re-animates it.
    co_await LocalizationManager::Instance().LoadLanguageConfig();
    LanguageHelper::ApplyAll();
    initLanguageFlag = false;
    if (onFinish) onFinish();
}

void UILogin::OnLoginSuccess(const ResponseData<LoginResult>& resp) {
    if (S().tarnAalyticsLogin) S().tarnAalyticsLogin->ReadyToLogin();
    // The conditional yields a temporary optional, not a reference into resp; binding it to a
    // const reference keeps it alive to the end of the method.
    const auto& update = resp.data ? resp.data->version_update : std::nullopt;
    // Type 2 with an empty URL goes on like a normal login. In the forced case finishing stays
    // false and the activation stays held, so no hand-over follows, though the cash rules are
    // still fetched.
    if (update && update->type == kForcedUpdate && !update->url.empty()) {
        // The player stays on the bar: this version may no longer play.
        S().forcedUpdate = true;
        Log::W(kTag, "a forced update to {0} is required; the game stays on the loading screen", update->url);
    } else {
        finishing = true;
        barTween.Kill();
        const ComponentRef<UILogin> self = Self();
        // Runs when the bar is full, or at once when there is no image. Allowing the activation is
        // normally enough, since OnSceneLoaded then hands over; it hands over itself when the load
        // has already failed or no operation exists.
        auto allow = [self] {
            UILogin* login = self.Get();
            if (!login) return;
            if (login->sceneAsyncOperation) {
                login->sceneAsyncOperation->allowSceneActivation = true;
                // A load that already failed will not complete again.
                if (login->sceneAsyncOperation->IsDone() && !login->sceneAsyncOperation->Succeeded()) HandOver(false);
            } else {
                HandOver(false);
            }
        };
        GameObject* bar = loadingBar.Get();
        auto* image = bar ? bar->GetComponent<UiImage>() : nullptr;
        if (image) {
            barTween = Tweens::DOFillAmount(*image, 1.0f, kFinishTweenSeconds).OnComplete(allow);
        } else {
            allow();
        }
    }
    GetCashRule();
}

// The timing of a failure decides who hands over. Before the login answer finishing is still
// false, and during the 0.2 s tween barTween is active; both are left to the allow step in
// OnLoginSuccess. A failure after the tween has ended hands over here.
void UILogin::OnSceneLoaded() {
    const bool ok = sceneAsyncOperation && sceneAsyncOperation->Succeeded();
    if (ok) {
        Log::I(kTag, "scene {0} is active", S().def.scene);
        HandOver(true);
        return;
    }
    Log::E(kTag, "scene {0} could not be loaded", S().def.scene);
    // The bar's end hands over when it comes.
    if (finishing && !barTween.IsActive()) HandOver(false);
}

void UILogin::GetCashRule() {
    CashServerHelper::CashRuleList([](const ResponseData<CashOutRules>& r) {
        // A code of 0 without data counts as a failure too: nothing is stored and the net panel
        // offers the retry, which calls this method again.
        if (r.code == 0 && r.data) {
            CashRuleManager::StoreRules(r.data->items);
            return;
        }
        Log::W(kTag, "the cash rules could not be fetched: {0}", r.code);
        ShowNetPanel(1, [] { GetCashRule(); }, {}, false);
    });
}

}  // namespace tumbla
