/*
 * Drives a timed boost won from a video, from the balloon that offers it to the displays that
 * count it down. A coroutine in FlyBuffButton sends the balloon down when CanFly allows; a tap
 * plays the video, whose reward writes flyBuffLeftTime in CounterInfo and calls StartTimeDown.
 * That static countdown lowers the counter once a second and tells the FlyBuffPanel widget through
 * static events, while UIFlyBuffPanel polls the same counter in its Update. The counter must be
 * set before StartTimeDown, which reads its length from it.
 */
#include "game/tools/FlyBuff.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/graphics/Screen.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/ads/ADManager.h"
#include "game/board/TNGameSystem.h"
#include "game/core/GlobalData.h"
#include "game/core/TimerManager.h"
#include "game/core/UI.h"
#include "game/foundation/StringExtension.h"
#include "game/foundation/UtilUi.h"
#include "game/localserver/ServerUtils.h"
#include "game/localserver/ShadowServerData.h"
#include "game/presentation/UtilSound.h"
#include "game/remoteconfig/ABTestInfo.h"
#include "game/state/CounterInfo.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UiTextFor.h"

namespace tumbla {

namespace {

template <class T>
ComponentRef<T> PartComponent(GameObject& root, std::string_view name) {
    GameObject* o = FindInPanel(root, name);
    return ComponentRef<T>::From(o ? o->GetComponent<T>() : nullptr);
}

// Gives a reference, so writing to the result changes the counter in CounterInfo itself.
int32_t& LeftTime() { return UserData::CounterInfo()->flyBuffLeftTime; }

}  // namespace

// ---- the balloon -----------------------------------------------------------------

int32_t FlyBuffButton::ButtomY(int32_t width, int32_t height) {
    if (width <= 0) return -50;
    // Integer arithmetic, cut toward zero: 1080 x 1920 gives -1440000 / 1080 = -1333, then -1383.
    // A width of 0 must not reach this division.
    return (-750 * height) / width - 50;
}

bool FlyBuffButton::CanFly() {
    return UserData::CurGuideID() > 4 && ADManager::IsCanShowAD(AdType::Reward) && LeftTime() <= 0 &&
           ShadowServerData::Coin() < ShadowServer::ServerUtils::GetCoinLimit();
}

void FlyBuffButton::Awake() {
    instance = ComponentRef<FlyBuffButton>::From(this);
    _img = PartComponent<UiImage>(Owner(), "img");
}

void FlyBuffButton::Start() {
    const glm::vec2 screen = Screen::Size();
    _buttomY = ButtomY(static_cast<int32_t>(screen.x), static_cast<int32_t>(screen.y));
    // Leaves before any tween, routine or listener exists; adListener is still 0, so OnDestroy has
    // nothing to remove from the ad event.
    if (!UserData::CounterInfo()->enableFlyBuff) {
        Owner().GetWorld().Destroy(Owner());
        return;
    }
    UiImage* img = _img.Get();
    // Taken before the sway or a descent moves the image, as PutBack returns to this height.
    if (img && img->Owner().Rect()) _originPos = img->Owner().Rect()->anchoredPosition;
    ShakeOptions wobble;
    wobble.vibrato = 4;
    wobble.randomness = 20.0f;
    wobble.fadeOut = true;
    // The shake turns the owner, the sway moves the image's x and the descent its y, so the three
    // tweens can run together without overwriting one another.
    shake = Tweens::DOShakeRotation(Owner().transform, 3.0f, glm::vec3(0.0f, 0.0f, 30.0f), wobble)
                .SetEase(Ease::Linear)
                .SetLoops(-1, LoopType::Restart);
    if (img)
        sway = Tweens::DOAnchorPosX(img->Owner().transform, 120.0f, 2.0f)
                   .SetEase(Ease::InOutQuad)
                   .SetLoops(-1, LoopType::Yoyo);
    if (img)
        if (auto* button = img->Owner().GetComponent<Button>()) {
            auto me = ComponentRef<FlyBuffButton>::From(this);
            Util::AddClick(*button, [me] {
                if (FlyBuffButton* b = me.Get()) b->OnClick();
            });
        }
    StartRoutine(AutoFly());
    RefreshADReady();
    auto me = ComponentRef<FlyBuffButton>::From(this);
    adListener = ADManager::onRewardADChange.AddListener([me] {
        if (FlyBuffButton* b = me.Get()) b->RefreshADReady();
    });
}

void FlyBuffButton::OnDestroy() {
    if (adListener) ADManager::onRewardADChange.RemoveListener(adListener);
    adListener = 0;
    _tween.Kill();
    sway.Kill();
    shake.Kill();
    // A newer balloon may already have replaced this one in instance, and its reference must stay.
    if (instance.Get() == this) instance = {};
}

void FlyBuffButton::RefreshADReady() {
    _isADReady = ADManager::IsCanShowAD(AdType::Reward);
    if (UiImage* img = _img.Get()) img->SetEnabled(_isADReady);
}

bool FlyBuffButton::IsDescending() const {
    return _tween.IsActive();
}

Routine FlyBuffButton::AutoFly() {
    co_await WaitSeconds{kFirstWait};
    while (true) {
        if (CanFly()) {
            Move();
            // Counted from the start of the descent: 40 s down, then 200 s at the end height
            // before the next check, unless a tap puts the balloon back sooner.
            co_await WaitSeconds{kWaitAfterDescent};
        } else {
            co_await WaitSeconds{kCheckEvery};
        }
    }
}

void FlyBuffButton::PutBack() {
    // The tween goes first, or it would write its own height over the restored one on its next
    // step. The x is left to the sway.
    _tween.Kill();
    if (UiImage* img = _img.Get())
        if (RectTransform* r = img->Owner().Rect()) r->anchoredPosition.y = _originPos.y;
}

void FlyBuffButton::Move() {
    if (!ADManager::IsCanShowAD(AdType::Reward)) return;
    PutBack();
    if (UiImage* img = _img.Get())
        _tween = Tweens::DOAnchorPosY(img->Owner().transform, static_cast<float>(_buttomY), _duration)
                     .SetEase(Ease::Linear);
}

void FlyBuffButton::OnClick() {
    if (!_isADReady) return;
    PutBack();
    ADManager::rewardSubType = ADAnalyticsID::FlyBuff;
    auto notify = std::make_shared<RewardADNotify>();
    notify->onAdReward.AddListener([] {
        // Replaces what was left rather than adding to it, and comes before StartTimeDown, which
        // takes its tick count from this value. The listener captures nothing, so it works even if
        // the balloon is gone.
        LeftTime() = kBoostSeconds;
        FlyBuffPanel::StartTimeDown();
        if (PanelManager* panels = PanelManager::Instance()) panels->Show(UI::UI_FLY_BUFF_PANEL);
        UserData::AddSavedCoinNum(1);
    });
    ADManager::ShowAD(AdType::Reward, notify);
}

// ---- the countdown -----------------------------------------------------------------

glm::vec4 FlyBuffPanel::ColorFor(int32_t seconds) {
    // 61 is GREEN, 60 and 16 are ORANGE, 15 is RED.
    if (seconds > 60) return GREEN;
    if (seconds > 15) return ORANGE;
    return RED;
}

const char* FlyBuffPanel::ColorName(glm::vec4 color) {
    if (color == GREEN) return "GREEN";
    if (color == ORANGE) return "ORANGE";
    if (color == RED) return "RED";
    return "";
}

int32_t FlyBuffPanel::Probability() {
    return ABTestInfo::GetABTestState(ABTestType::AB_BALLOON) == ABTestState::A ? 50 : 100;
}

bool FlyBuffPanel::IsCounting() {
    return TimerManager::Find(kTimeDownTimer) != nullptr && !TimerManager::Find(kTimeDownTimer)->isStoped;
}

void FlyBuffPanel::StartTimeDown() {
    onTimeStart.Invoke();
    onTimeDown.Invoke();
    // With 2 s left the order is start, down (2), down (1) after one second, and end after two: a
    // tick that reaches 0 sends onTimeEnd in place of onTimeDown. With nothing left, the end
    // follows at once.
    const int32_t ticks = LeftTime();
    if (ticks <= 0) {
        onTimeEnd.Invoke();
        return;
    }
    // One tick a second on the game clock: a video's pause stops the boost
    // too. A counted timer carries each tick's overshoot into the next, so
    // 120 ticks take 120 s (an endless one would drop it and run late).
    TimerManager::Start(
        kTimeDownTimer,
        [] {
            int32_t& left = LeftTime();
            if (left > 0) --left;
            if (left > 0) {
                onTimeDown.Invoke();
                return;
            }
            // Ends the timer by name as soon as the counter is used up, even if some of its
            // counted ticks remain.
            TimerManager::Stop(kTimeDownTimer);
            onTimeEnd.Invoke();
        },
        0.0f, 1.0f, ticks);
}

void FlyBuffPanel::ResetForTests() {
    TimerManager::Stop(kTimeDownTimer);
    onTimeStart.RemoveAllListeners();
    onTimeDown.RemoveAllListeners();
    onTimeEnd.RemoveAllListeners();
    isInited = false;
}

void FlyBuffPanel::Awake() {
    GameObject& self = Owner();
    leftTimeText = PartComponent<UiText>(self, "leftTimeText");
    leftTimeImg = PartComponent<UiImage>(self, "leftTimeImg");
    probabilityText = PartComponent<UiText>(self, "probabilityText");
    auto me = ComponentRef<FlyBuffPanel>::From(this);
    // Listening begins before StartTimeDown below, or the widget would miss the events that show
    // it and set its text.
    startId = onTimeStart.AddListener([me] {
        if (FlyBuffPanel* p = me.Get()) p->OnTimeStart();
    });
    downId = onTimeDown.AddListener([me] {
        if (FlyBuffPanel* p = me.Get()) p->OnTimeDown();
    });
    endId = onTimeEnd.AddListener([me] {
        if (FlyBuffPanel* p = me.Get()) p->OnTimeEnd();
    });
    if (UiText* t = probabilityText.Get()) t->text = StringExtension::Format("{0}%", Probability());
    // isInited is static: a later widget finds it true and does not restart the saved countdown.
    const bool first = !isInited;
    isInited = true;
    if (first && LeftTime() > 0) {
        StartTimeDown();
    } else if (!IsCounting()) {
        // Hidden but still listening, so the next onTimeStart can show it again.
        self.SetActive(false);
    } else {
        // A widget made while a boost runs joins it.
        OnTimeStart();
        OnTimeDown();
    }
}

void FlyBuffPanel::OnDestroy() {
    // The events are static and outlive the widget, so its listeners would pile up without this.
    onTimeStart.RemoveListener(startId);
    onTimeDown.RemoveListener(downId);
    onTimeEnd.RemoveListener(endId);
}

void FlyBuffPanel::SetColor(glm::vec4 color) {
    if (UiImage* img = leftTimeImg.Get()) img->color = color;
}

void FlyBuffPanel::OnTimeStart() {
    GlobalData::balloonFlag = true;
    Owner().SetActive(true);
    // OnTimeDown recolours on exact values, so a start at 45 s needs its ORANGE from here.
    SetColor(ColorFor(LeftTime()));
    if (TNGameSystem::Instance) TNGameSystem::Instance->RefreshRewardType();
    Util::PlayCorrectSound();
}

void FlyBuffPanel::OnTimeDown() {
    const int32_t left = LeftTime();
    if (UiText* t = leftTimeText.Get()) t->text = StringExtension::Format("{0}s", left);
    // The cast keeps the fraction: 30 s left fills 30 / 120 = 0.25.
    if (UiImage* img = leftTimeImg.Get()) img->fillAmount = static_cast<float>(left) / kFullSeconds;
    if (left == 120) SetColor(GREEN);
    if (left == 60) SetColor(ORANGE);
    if (left == 15) SetColor(RED);
}

void FlyBuffPanel::OnTimeEnd() {
    GlobalData::balloonFlag = false;
    Util::PlayCorrectSound();
    Owner().SetActive(false);
}

// ---- the info panel ----------------------------------------------------------------

glm::vec2 UIFlyBuffPanel::IconPosition(const std::string& country) {
    if (country == "JP") return {75.2f, 23.4f};
    if (country == "DE") return {24.0f, -43.6f};
    if (country == "FR") return {102.3f, -19.1f};
    return {64.0f, 1.0f};
}

void UIFlyBuffPanel::Awake() {
    GameObject& self = Owner();
    hintText = PartComponent<UiText>(self, "hintText");
    if (GameObject* o = FindInPanel(self, "icon")) {
        icon = o->Handle();
        if (RectTransform* r = o->Rect()) r->anchoredPosition = IconPosition(GlobalData::country);
    }
    auto close = [] {
        if (PanelManager* panels = PanelManager::Instance()) panels->Close(UI::UI_FLY_BUFF_PANEL);
    };
    BindButton(self, "closeBtn", close);
    BindButton(self, "confirmBtn", close);
    shownTime = LeftTime();
    Refresh();
}

void UIFlyBuffPanel::Refresh() {
    if (UiText* t = hintText.Get())
        t->text = StringExtension::Format(
            UiTextFor(4021, "Every drop turns into a coin ({0}%)!\nTime left: {1}s"), FlyBuffPanel::Probability(),
            shownTime);
}

// The boost ran out: nothing left to tell.
void UIFlyBuffPanel::Update() {
    const int32_t left = LeftTime();
    if (left == shownTime) return;
    if (left <= 0) {
        // shownTime keeps its old value, so the request to close repeats on each Update until the
        // panel stops updating.
        if (PanelManager* panels = PanelManager::Instance()) panels->Close(UI::UI_FLY_BUFF_PANEL);
        return;
    }
    shownTime = left;
    Refresh();
}

}  // namespace tumbla
