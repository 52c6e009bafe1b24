/*
 * Draws the energy count with its refill countdown, and beside it a separate per-second countdown
 * for free time. Awake builds the refill clock and listens for energy changes; Update then
 * advances both countdowns with unscaled time, so a changed time scale does not affect them. The
 * refill side redraws through Refresh and ShowCountdown, while the free-time side runs from
 * AddShowFreeTime through FreeStep to EndFreeTime, which hands the display back and calls the
 * finish callback.
 */
#include "game/ui/UIMainCoinNumber.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "game/core/EventID.h"
#include "game/state/UserData.h"
#include "game/ui/MainScreenDoors.h"
#include "game/ui/PanelParts.h"

namespace tumbla {

UIMainCoinNumber* UIMainCoinNumber::instance = nullptr;

namespace {

ObjectHandle Part(Component& c, std::string_view name) {
    GameObject* o = FindInPanel(c.Owner(), name);
    return o ? o->Handle() : ObjectHandle{};
}

void SetText(ObjectHandle h, const std::string& text) {
    if (GameObject* o = h.Get())
        if (auto* t = o->GetComponent<UiText>()) t->text = text;
}

void SetActive(ObjectHandle h, bool active) {
    if (GameObject* o = h.Get()) o->SetActive(active);
}

}  // namespace

void UIMainCoinNumber::Awake() {
    instance = this;
    physicalCount = Part(*this, "physicalCount");
    textPhysical = Part(*this, "textPhysical");
    textPhysicalCountDown = Part(*this, "textPhysicalCountDown");
    freeRoot = Part(*this, "freeRoot");
    unFreeRoot = Part(*this, "unFreeRoot");
    txtFreeCount = Part(*this, "txtFreeCount");

    EnergyRefillClockDef def;
    def.requestUnit = [](std::function<void(const std::vector<TokenCoinNum>&)> answer) {
        MainServerDoor::Get().RequestRefillUnit(std::move(answer));
    };
    def.mirrorCount = [](int32_t count) { MainServerDoor::Get().SetPhysical(count); };
    // Refresh uses the clock without a null check, so it has to exist before the first Refresh and
    // before the listener is added below.
    clock = std::make_unique<EnergyRefillClock>(std::move(def));

    SetActive(physicalCount, false);
    SetActive(freeRoot, false);
    SetActive(unFreeRoot, true);
    clock->CatchUp();
    Refresh();
    EventCenter::AddListener(EventID::UPDATE_PHYSICAL,
                             NotificationDelegate::Bind(this, &UIMainCoinNumber::Refresh));
}

void UIMainCoinNumber::Start() {
    ShowCountdown();
}

void UIMainCoinNumber::OnDestroy() {
    // Cleared only while it still points here, so a counter that has already taken over the
    // instance keeps it.
    if (instance == this) instance = nullptr;
    EventCenter::RemoveListener(EventID::UPDATE_PHYSICAL,
                                NotificationDelegate::Bind(this, &UIMainCoinNumber::Refresh));
}

UIMainCoinNumber::~UIMainCoinNumber() {
    if (instance == this) instance = nullptr;
}

void UIMainCoinNumber::Refresh(const EventPayload&) {
    clock->Refresh();
    const int32_t count = UserData::PhysicalCount();
    // The countdown group is hidden as soon as the count reaches the maximum; the count text
    // itself is written either way.
    SetActive(physicalCount, count < EnergyRefillClock::kMaxEnergy);
    SetText(textPhysical, std::to_string(count));
    ShowCountdown();
}

bool UIMainCoinNumber::CountdownVisible() const {
    GameObject* o = physicalCount.Get();
    return o && o->ActiveSelf();
}

void UIMainCoinNumber::ShowCountdown() {
    // -1 stands for a stopped clock and gives an empty text. lastShown starts at -2, which matches
    // neither -1 nor a time, so the first call writes the text. After that it is rewritten only
    // when the value changes: 125 becomes "02:05".
    const int32_t shown = clock->Running() ? clock->Shown() : -1;
    if (shown == lastShown) return;
    lastShown = shown;
    SetText(textPhysicalCountDown,
            shown < 0 ? std::string() : fmt::format("{:02}:{:02}", shown / 60, shown % 60));
}

void UIMainCoinNumber::Update() {
    const float dt = Time::UnscaledDeltaTime();
    clock->Advance(dt);
    ShowCountdown();
    if (freeRunning) {
        untilFreeStep -= dt;
        // A long frame is made up for second by second: with 1.0 left and a frame of 2.5 s the
        // value falls to -1.5, two steps run and 0.5 remains. freeRunning is tested again because
        // FreeStep can end the free time inside the loop.
        while (freeRunning && untilFreeStep <= 0.0) {
            FreeStep();
            untilFreeStep += 1.0;
        }
    }
}

void UIMainCoinNumber::AddShowFreeTime(int32_t seconds, std::function<void(int32_t)> onUpdate,
                                       std::function<void()> onFinish) {
    freeRunning = false;
    leftFreeTime = seconds;
    freeUpdate = std::move(onUpdate);
    // A restart replaces the callbacks of a free time still running; its old onFinish is dropped
    // without being called.
    freeFinish = std::move(onFinish);
    if (freeUpdate) freeUpdate(seconds);
    SetActive(freeRoot, true);
    SetActive(unFreeRoot, false);
    freeRunning = true;
    // Each second is shown for a whole second before it is counted off, so
    // 30 s of free time end 30 s from now; nothing to count ends next frame.
    if (seconds > 0) SetText(txtFreeCount, fmt::format("{}s", seconds));
    untilFreeStep = seconds > 0 ? 1.0 : 0.0;
}

// With 2 seconds left the first step reports 1 and the second reports 0 and ends at once, so "0s"
// is not drawn. A start with 0 seconds skips the report here and goes straight to the end.
void UIMainCoinNumber::FreeStep() {
    if (leftFreeTime > 0) {
        --leftFreeTime;
        if (freeUpdate) freeUpdate(leftFreeTime);
    }
    if (leftFreeTime <= 0) {
        EndFreeTime();
        return;
    }
    SetText(txtFreeCount, fmt::format("{}s", leftFreeTime));
}

void UIMainCoinNumber::EndFreeTime() {
    freeRunning = false;
    SetActive(unFreeRoot, true);
    SetActive(freeRoot, false);
    Refresh();
    // The callback is moved out and the members are emptied before it is called, so a callback
    // that starts a new free time does not have its new callbacks wiped afterwards.
    std::function<void()> finish = std::move(freeFinish);
    freeFinish = {};
    freeUpdate = {};
    if (finish) finish();
}

}  // namespace tumbla
