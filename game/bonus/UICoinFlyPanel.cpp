/*
 * Plays the fly-in of credited rewards and reuses their items. Awake fills one Kind record per
 * reward type and installs a door through which other code reaches the panel. Show resolves the
 * target counter, takes an idle item or clones the template, and starts its flight in layer
 * coordinates. When the flight ends, a callback puts the item back on its kind's stack, so the
 * alive count and the stacks change together.
 */
#include "game/bonus/UICoinFlyPanel.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiLayout.h"
#include "game/board/DropWiget.h"
#include "game/bonus/UICoinFlyItem.h"
#include "game/foundation/Log.h"
#include "game/ui/MainScreenDoors.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"

namespace tumbla {

// Set in Awake and cleared in OnDestroy; null means there is no layer, and the door then does
// nothing.
UICoinFlyPanel* UICoinFlyPanel::instance = nullptr;

namespace {

constexpr const char* kTag = "UICoinFlyPanel";

// Index into kinds, or -1 for a type that does not fly. The order must match the prefab and target
// arrays in Awake.
int32_t Slot(ItemType type) {
    switch (type) {
        case ItemType::Token:
            return 0;
        case ItemType::Coin:
            return 1;
        case ItemType::AmazonCard:
            return 2;
        case ItemType::Fruit:
            return 3;
        default:
            return -1;
    }
}

glm::vec2 Centre(const GameObject& o) {
    const CanvasRect r = UiRect(o);
    return r.min + r.size * 0.5f;
}

// Looks the panel up on each call and keeps no pointer, so the door may outlive a panel without
// harm to its calls.
class PanelFlyDoor : public CoinFlyDoor {
public:
    void ShowFlyIn(GameObject& item) override {
        if (UICoinFlyPanel::instance) UICoinFlyPanel::instance->Show(item);
    }
    nlohmann::json Dump() override {
        UICoinFlyPanel* p = UICoinFlyPanel::instance;
        if (!p) return nullptr;
        nlohmann::json made, stacked;
        for (auto [name, kind] :
             {std::pair{"token", ItemType::Token}, std::pair{"coin", ItemType::Coin},
              std::pair{"card", ItemType::AmazonCard}, std::pair{"fruit", ItemType::Fruit}}) {
            made[name] = p->Made(kind);
            stacked[name] = p->Stacked(kind);
        }
        return {{"alive", p->Alive()}, {"made", made}, {"stacked", stacked}};
    }
};

}  // namespace

// The scale is about 8.83: x 15 gives 132.5, while x 40 would give 353.3 and is held at 280.
glm::vec2 UICoinFlyPanel::StartFor(float localX) {
    return {std::clamp(localX * kXScale, -kMaxX, kMaxX), kStartY};
}

void UICoinFlyPanel::Awake() {
    instance = this;
    GameObject& self = Owner();
    // In front of the main screen's widgets.
    glm::vec3 p = self.transform.LocalPosition();
    self.transform.SetLocalPosition({p.x, p.y, p.z - 200.0f});
    auto find = [&](const char* name) {
        GameObject* o = FindInPanel(self, name);
        return o ? o->Handle() : ObjectHandle{};
    };
    tokenFlyItemPrefab = find("tokenFlyItem");
    coinFlyItemPrefab = find("coinFlyItem");
    cardFlyItemPrefab = find("cardFlyItem");
    fruitFlyItemPrefab = find("fruitFlyItem");
    items = find("items");
    // Without an items child, the panel itself becomes the parent of the live items and the origin
    // of their coordinates.
    if (!items) items = self.Handle();
    const ObjectHandle prefabs[kKinds] = {tokenFlyItemPrefab, coinFlyItemPrefab, cardFlyItemPrefab,
                                          fruitFlyItemPrefab};
    // Fruit has no counter of its own. It borrows cardGroup only to place its start and rise, as
    // its Show ignores the end point.
    const char* targets[kKinds] = {"tokenGroup", "dollarsGroup", "cardGroup", "cardGroup"};
    for (int32_t i = 0; i < kKinds; ++i) {
        kinds[i].prefab = prefabs[i];
        kinds[i].targetName = targets[i];
        if (GameObject* o = prefabs[i].Get()) o->SetActive(false);
    }
    CoinFlyDoor::Install(std::make_unique<PanelFlyDoor>());
}

void UICoinFlyPanel::OnDestroy() {
    // Another panel may have become the instance already, so only the owner clears it. The cast
    // below leaves a door of a different type installed.
    if (instance == this) instance = nullptr;
    if (dynamic_cast<PanelFlyDoor*>(CoinFlyDoor::Installed())) CoinFlyDoor::Reset();
}

UICoinFlyPanel::Kind* UICoinFlyPanel::KindOf(ItemType type) {
    const int32_t slot = Slot(type);
    return slot < 0 ? nullptr : &kinds[slot];
}

int32_t UICoinFlyPanel::Made(ItemType kind) const {
    const int32_t slot = Slot(kind);
    return slot < 0 ? 0 : kinds[slot].made;
}

int32_t UICoinFlyPanel::Stacked(ItemType kind) const {
    const int32_t slot = Slot(kind);
    return slot < 0 ? 0 : static_cast<int32_t>(kinds[slot].stack.size());
}

// The handle is cached and searched again once its object is gone, so a rebuilt top bar is picked
// up. Returns null when there is no PanelManager or no such child. The three public handles mirror
// the result.
GameObject* UICoinFlyPanel::Target(Kind& kind) {
    if (GameObject* t = kind.target.Get()) return t;
    PanelManager* panels = PanelManager::Instance();
    GameObject* root = panels ? &panels->Owner() : nullptr;
    GameObject* t = root ? FindInPanel(*root, kind.targetName) : nullptr;
    if (t) kind.target = t->Handle();
    if (&kind == &kinds[0]) tokenGroup = kind.target;
    if (&kind == &kinds[1]) dollarsGroup = kind.target;
    if (&kind == &kinds[2]) cardGroup = kind.target;
    return t;
}

// Zero when the target has no parent, which puts the frame at the layer's centre.
glm::vec2 UICoinFlyPanel::ParentOrigin(GameObject& target) const {
    GameObject* layer = items.Get();
    Transform* parent = target.transform.Parent();
    if (!layer || !parent) return glm::vec2(0.0f);
    return Centre(parent->Owner()) - Centre(*layer);
}

void UICoinFlyPanel::Show(GameObject& dropWiget) {
    const DropWiget* wiget = dropWiget.GetComponent<DropWiget>();
    if (!wiget) return;
    const ItemTypeIndex kind = DropTypeExtension::ToItemType(wiget->dropType);
    Show(kind.itemType, kind.index, wiget->score, StartFor(dropWiget.transform.LocalPosition().x));
}

// The score is not used. Types without a slot are ignored.
void UICoinFlyPanel::Show(ItemType itemType, int32_t index, float, glm::vec2 pos) {
    Kind* kind = KindOf(itemType);
    if (!kind) return;
    GameObject* target = Target(*kind);
    GameObject* layer = items.Get();
    // Checked before an item is taken, so a missing counter neither uses up the stack nor creates
    // a clone.
    if (!target || !layer) {
        Log::W(kTag, "no counter to fly to");
        return;
    }
    GameObject* item = nullptr;
    // Stacked handles may point to destroyed objects. These are dropped until a live one turns up;
    // if the stack runs out, a new item is cloned.
    while (!item && !kind->stack.empty()) {
        item = kind->stack.back().Get();
        kind->stack.pop_back();
    }
    if (!item) {
        GameObject* prefab = kind->prefab.Get();
        if (!prefab) return;
        item = Owner().GetWorld().Instantiate(*prefab, &layer->transform);
        if (!item) return;
        ++kind->made;
    }
    // Needed for both sources: a finished item was hidden by Finish, and a clone comes from a
    // template that Awake switched off.
    item->SetActive(true);
    auto* fly = item->GetComponent<UICoinFlyItem>();
    if (!fly) return;
    // The layer's anchored positions, shifted to the target's parent.
    const glm::vec2 origin = ParentOrigin(*target);
    Transform* parent = target->transform.Parent();
    const glm::vec2 end = parent ? Centre(*target) - Centre(*layer) : origin;
    // Counted up only once the flight is certain to start, to pair with the decrement in the
    // callback.
    ++alive;
    auto self = ComponentRef<UICoinFlyPanel>::From(this);
    const int32_t slot = static_cast<int32_t>(kind - kinds.data());
    fly->frameOrigin = origin;
    // The start is shifted into the layer: origin (-100, 900) and pos (132.5, -1000) give (32.5,
    // -100). The callback carries the slot number, not the Kind pointer, and uses it only after
    // checking that the panel still exists.
    fly->Show(index, origin + pos, end, [self, slot, h = item->Handle()] {
        UICoinFlyPanel* panel = self.Get();
        if (!panel) return;
        --panel->alive;
        panel->kinds[slot].stack.push_back(h);
    });
}

}  // namespace tumbla
