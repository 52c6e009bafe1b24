/*
 * Runs the timed tools of the main screen. The base class holds the common path: a click opens the
 * tool's panel, the panel's completion callback calls StartTool, a countdown runs in Update, and
 * EndTool undoes the effect. The wall, no-baffle and shake buttons supply the panel, the free
 * count, its event and the effect itself. clickFlag guards the path: it is taken at the click and
 * given back when the countdown ends or the panel could not be opened.
 */
#include "game/ui/UIMainToolButtons.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/board/TNGameSystem.h"
#include "game/core/EventID.h"
#include "game/core/TimerManager.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/foundation/UtilUi.h"
#include "game/presentation/SoundManager.h"
#include "game/state/UserData.h"
#include "game/ui/MainScreenDoors.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UIToolsAbsPanel.h"

namespace tumbla {

namespace {
constexpr const char* kTag = "UIMainToolButton";

ObjectHandle Part(Component& c, const std::string& name) {
    GameObject* o = FindInPanel(c.Owner(), name);
    return o ? o->Handle() : ObjectHandle{};
}
}  // namespace

void UIMainToolButton::Awake() {
    // The prefix comes from the concrete button, so one Awake serves all of them as long as the
    // child names follow prefix plus Item, Dot and CountText.
    const std::string prefix = PartPrefix();
    item = Part(*this, prefix + "Item");
    dot = Part(*this, prefix + "Dot");
    countText = Part(*this, prefix + "CountText");
    SetActive(item, false);
    if (auto* b = Owner().GetComponent<Button>()) {
        auto self = ComponentRef<UIMainToolButton>::From(this);
        Util::AddClick(*b, [self] {
            if (UIMainToolButton* button = self.Get()) button->OnClick();
        });
    }
    // The listener keeps the dot current when the free count changes; the direct call after it
    // draws the first state.
    EventCenter::AddListener(FreeEventId(), NotificationDelegate::Bind(this, &UIMainToolButton::RefreshDot));
    RefreshDot();
}

void UIMainToolButton::OnDestroy() {
    EventCenter::RemoveListener(FreeEventId(),
                                NotificationDelegate::Bind(this, &UIMainToolButton::RefreshDot));
}

void UIMainToolButton::SetActive(ObjectHandle h, bool active) {
    if (GameObject* o = h.Get()) o->SetActive(active);
}

void UIMainToolButton::RefreshDot(const EventPayload&) {
    SetActive(dot, FreeCount() > 0);
}

void UIMainToolButton::OnClick() {
    // The count is tested as well because clickFlag can be set from outside, through UIMainPanel's
    // setters, while a countdown is still running.
    if (!clickFlag || count > 0) return;
    // Taken before the panel opens, so a second click cannot open it twice. The failure branches
    // return it; after a successful opening OnClick itself does not.
    clickFlag = false;
    PanelManager* panels = PanelManager::Instance();
    if (!panels || !panels->Show(Panel())) {
        clickFlag = true;
        return;
    }
    UIToolsAbsPanel* tool = panels->GetPanel<UIToolsAbsPanel>(Panel());
    if (!tool) {
        // Nothing would ever give the flag back.
        Log::W(kTag, "{0} has no tool side: the button stays usable", Panel());
        clickFlag = true;
        return;
    }
    auto self = ComponentRef<UIMainToolButton>::From(this);
    tool->Show([self] {
        if (UIMainToolButton* button = self.Get()) button->Completion();
    });
}

void UIMainToolButton::Completion() {
    // False from StartTool means no countdown now: the tool calls BeginCountdown itself later, as
    // the shake button does.
    if (StartTool()) BeginCountdown();
}

void UIMainToolButton::BeginCountdown() {
    count = Seconds();
    ShowCount();
    SetActive(item, true);
    counting = true;
    // The first step comes a full second later, so the starting number is shown for its whole
    // second.
    untilStep = 1.0;
}

void UIMainToolButton::Update() {
    if (!counting) return;
    untilStep -= Time::UnscaledDeltaTime();
    // Runs one step for every second that has passed, so a frame of several seconds does not
    // stretch the countdown. Step clears counting at 0, which also ends this loop.
    while (counting && untilStep <= 0.0) {
        Step();
        untilStep += 1.0;
    }
}

void UIMainToolButton::ShowCount() {
    if (GameObject* o = countText.Get())
        if (auto* t = o->GetComponent<UiText>()) t->text = std::to_string(count) + "s";
}

// One second passed: the text shows the seconds left; 1 -> 0 ends the tool.
void UIMainToolButton::Step() {
    count = count > 0 ? count - 1 : 0;
    ShowCount();
    if (count > 0) return;
    // The button's own state is reset before EndTool, so code reached from there already sees it
    // as idle and clickable.
    counting = false;
    SetActive(item, false);
    clickFlag = true;
    EndTool();
}

// ---- wall --------------------------------------------------------------------

const char* UIMainWallButton::Panel() const {
    return UI::UI_WALL_PANEL;
}
int32_t UIMainWallButton::FreeEventId() const {
    return EventID::WALL_FREE_COUNT;
}
int32_t UIMainWallButton::FreeCount() const {
    return UserData::WallFreeCount();
}
bool UIMainWallButton::StartTool() {
    // The wall goes up for the countdown and comes down in EndTool. Without a board the countdown
    // still runs.
    if (TNGameSystem::Instance) TNGameSystem::Instance->RaiseWall(true);
    return true;
}
void UIMainWallButton::EndTool() {
    if (TNGameSystem::Instance) TNGameSystem::Instance->RaiseWall(false);
}

// ---- no baffle -----------------------------------------------------------------

const char* UIMainNoBaffleButton::Panel() const {
    return UI::UI_NOBAFFLE_PANEL;
}
int32_t UIMainNoBaffleButton::FreeEventId() const {
    return EventID::NOBAFFLE_FREE_COUNT;
}
int32_t UIMainNoBaffleButton::FreeCount() const {
    return UserData::NoBaffleFreeCount();
}
bool UIMainNoBaffleButton::StartTool() {
    // The reverse of the wall: the baffle is up normally, goes down for the countdown and is
    // raised again in EndTool.
    if (TNGameSystem::Instance) TNGameSystem::Instance->RaiseBaffle(false);
    return true;
}
void UIMainNoBaffleButton::EndTool() {
    if (TNGameSystem::Instance) TNGameSystem::Instance->RaiseBaffle(true);
}

// ---- shake ---------------------------------------------------------------------

const char* UIMainShakeButton::Panel() const {
    return UI::UI_SHAKE_PANEL;
}
int32_t UIMainShakeButton::FreeEventId() const {
    return EventID::SHAKE_FREE_COUNT;
}
int32_t UIMainShakeButton::FreeCount() const {
    return UserData::ShakeFreeCount();
}
bool UIMainShakeButton::StartTool() {
    // The countdown starts only when the server grants the shake.
    auto self = ComponentRef<UIMainToolButton>::From(this);
    // The answer may come after this button is gone, so the callback holds a reference and tests
    // it before doing anything.
    MainServerDoor::Get().RequestShake([self](bool ok) {
        auto* button = static_cast<UIMainShakeButton*>(self.Get());
        if (!ok || !button) return;
        button->BeginCountdown();
        if (SoundManager* sound = SoundManager::Instance()) sound->PlayEffect("sounds/bigwiget");
        EventCenter::PostDispatchEvent(EventID::NOTIFY_SHAKEPUSH);
        if (TNGameSystem::Instance) TNGameSystem::Instance->ShowWhale();
        // NOTIFY_SHAKEPUSH goes out at the grant and SHAKE itself 3.9 s later. The timer captures
        // nothing, so it does not depend on the button still existing.
        TimerManager::Start(
            kShakeTimer, [] { EventCenter::PostDispatchEvent(EventID::SHAKE); }, 3.9f, 0.0f, 1);
    });
    // Returned before the grant is acted on by the base class, so Completion does not start a
    // countdown of its own.
    return false;
}

}  // namespace tumbla
