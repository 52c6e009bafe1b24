/*
 * Draws a text strip with balances, energy and refill countdown, and advances the refill clock
 * from Update. Create builds canvas, strip and label, then hands the label's handle and the clock
 * to the component. Event handlers, the clock and notices do not write text themselves; they lead
 * to `dirty` being set, and Update then calls Show once, however many changes came in. Listeners
 * added in Awake are removed in OnDestroy, so EventCenter keeps no delegate to a destroyed
 * overlay.
 */
#include "game/presentation/BoardDebugOverlay.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"
#include "game/core/EventID.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

constexpr float kStripHeight = 132.0f;  // three lines of 30  // canvas units (750 x 1334 reference)
constexpr int32_t kBalanceEvents[] = {EventID::UPDATECOIN, EventID::UPDATEHBCASH, EventID::UPDATE_AMAZON_CARD,
                                      EventID::UPDATEFRUIT};

// A null fruit array counts as 0; {2, 0, 5} gives 7.
int32_t FruitTotal() {
    int32_t n = 0;
    if (IntArray fruits = UserData::Fruit())
        for (int32_t f : *fruits) n += f;
    return n;
}

BoardDebugOverlay* instance = nullptr;

}  // namespace

BoardDebugOverlay* BoardDebugOverlay::Instance() { return instance; }

void BoardDebugOverlay::ShowNotice(std::string text, float seconds) {
    notice = std::move(text);
    // The countdown in Update runs only while this is above 0, so a notice shown with 0 seconds
    // stays until another replaces it.
    noticeLeft = seconds;
    dirty = true;
}

BoardDebugOverlay& BoardDebugOverlay::Create(World& world, EnergyRefillClockDef clockDef) {
    GameObject& root = world.CreateObject(kObjectName);
    root.AddRect();
    root.AddComponent<Canvas>().sortingOrder = kSortingOrder;
    world.DontDestroyOnLoad(root);

    GameObject& strip = world.CreateObject("Strip", &root.transform);
    RectTransform& rt = strip.AddRect();
    // Anchored to both top corners with a top pivot, the strip spans the canvas width and hangs
    // 132 units down from the edge.
    rt.anchorMin = {0.0f, 1.0f};
    rt.anchorMax = {1.0f, 1.0f};
    rt.pivot = {0.5f, 1.0f};
    rt.sizeDelta = {0.0f, kStripHeight};
    UiImage& back = strip.AddComponent<UiImage>();
    back.color = {0.0f, 0.0f, 0.0f, 0.55f};
    back.raycastTarget = false;

    GameObject& label = world.CreateObject("Text", &strip.transform);
    RectTransform& lt = label.AddRect();
    lt.anchorMin = {0.0f, 0.0f};
    lt.anchorMax = {1.0f, 1.0f};
    // Negative sizes inset the stretched label: it is 24 units narrower and 8 shorter than the
    // strip, so 132 leaves 124 for text.
    lt.sizeDelta = {-24.0f, -8.0f};
    UiText& text = label.AddComponent<UiText>();
    text.fontSize = 30.0f;
    text.color = {1.0f, 0.95f, 0.7f, 1.0f};
    text.align = HorizontalAlign::Left;
    text.verticalAlign = VerticalAlign::Middle;
    text.richText = false;
    text.raycastTarget = false;

    BoardDebugOverlay& overlay = root.AddComponent<BoardDebugOverlay>();
    // Set after AddComponent, so Awake must not use the handle or the clock; Start and Update test
    // the clock for null.
    overlay.textObject = label.Handle();
    overlay.clock = std::make_unique<EnergyRefillClock>(std::move(clockDef));
    return overlay;
}

void BoardDebugOverlay::Awake() {
    instance = this;
    for (int32_t id : kBalanceEvents)
        EventCenter::AddListener(id, NotificationDelegate::Bind(this, &BoardDebugOverlay::OnBalance));
    EventCenter::AddListener(EventID::UPDATE_PHYSICAL, NotificationDelegate::Bind(this, &BoardDebugOverlay::OnPhysical));
}

void BoardDebugOverlay::Start() {
    if (clock) {
        clock->CatchUp();
        clock->Refresh();
    }
    Show();
}

void BoardDebugOverlay::OnDestroy() {
    // A second overlay overwrites `instance` in its Awake; destroying the older one must then
    // leave the pointer alone.
    if (instance == this) instance = nullptr;
    for (int32_t id : kBalanceEvents)
        EventCenter::RemoveListener(id, NotificationDelegate::Bind(this, &BoardDebugOverlay::OnBalance));
    EventCenter::RemoveListener(EventID::UPDATE_PHYSICAL,
                                NotificationDelegate::Bind(this, &BoardDebugOverlay::OnPhysical));
}

void BoardDebugOverlay::OnBalance(const EventPayload&) { dirty = true; }

void BoardDebugOverlay::OnPhysical(const EventPayload&) {
    if (clock) clock->Refresh();
    dirty = true;
}

void BoardDebugOverlay::Update() {
    if (clock) {
        // Comparing before and after avoids a rebuild on frames where neither the shown number nor
        // the running state changed.
        const int32_t before = clock->Shown();
        const bool wasRunning = clock->Running();
        clock->Advance(Time::UnscaledDeltaTime());
        if (clock->Shown() != before || clock->Running() != wasRunning) dirty = true;
    }
    if (noticeLeft > 0.0f) {
        noticeLeft -= Time::UnscaledDeltaTime();
        if (noticeLeft <= 0.0f) {
            notice.clear();
            dirty = true;
        }
    }
    if (dirty) Show();
}

std::string BoardDebugOverlay::Describe(int32_t countdownSeconds) {
    std::string energy = fmt::format("Energy {}/{}", UserData::PhysicalCount(), EnergyRefillClock::kMaxEnergy);
    // 125 seconds prints as 2:05 and 0 as 0:00; -1 leaves the countdown out.
    if (countdownSeconds >= 0)
        energy += fmt::format("   +1 in {}:{:02}", countdownSeconds / 60, countdownSeconds % 60);
    return fmt::format("Tokens {}   Dollars {:.2f}   Cards {}   Fruits {}\n{}", UserData::Token(), UserData::Coin(),
                       UserData::AmazonCard(), FruitTotal(), energy);
}

void BoardDebugOverlay::Show() {
    dirty = false;
    const int32_t countdown = clock && clock->Running() ? clock->Shown() : -1;
    shownText = Describe(countdown);
    if (!notice.empty()) shownText += "\n" + notice;
    if (GameObject* o = textObject.Get())
        if (auto* text = o->GetComponent<UiText>()) text->text = shownText;
}

}  // namespace tumbla
