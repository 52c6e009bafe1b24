/*
 * Runs the animation of one reward item as a tween sequence, with the coin's endless spin as a
 * second tween beside it. Show resets the item, stores the caller's callback and builds the
 * sequence; its completion leads to Finish, which hides the item and runs the callback. The spin
 * is not part of the sequence, so both tweens must be stopped separately. The fruit variant reuses
 * the same parts but ends after the rise.
 */
#include "game/bonus/UICoinFlyItem.h"

#include <cmath>

#include <glm/trigonometric.hpp>

#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "game/ui/PanelParts.h"

namespace tumbla {

void UICoinFlyItem::Awake() {
    if (GameObject* c = FindInPanel(Owner(), "coin")) coinTrans = c->Handle();
    if (GameObject* l = FindInPanel(Owner(), "labels")) textImgGroup = l->Handle();
}

// Stops both tweens with the component; the spin loops without end and would not finish by itself.
void UICoinFlyItem::OnDestroy() {
    flight.Kill();
    _rotateTween.Kill();
}

void UICoinFlyItem::Place(glm::vec2 start) {
    if (RectTransform* r = Owner().Rect()) r->anchoredPosition = start;
}

// The group is switched on first because the last flight may have hidden it. An index with no
// matching child hides every label.
void UICoinFlyItem::ShowOnlyLabel(int32_t index) {
    GameObject* group = textImgGroup.Get();
    if (!group) return;
    group->SetActive(true);
    int32_t i = 0;
    for (Transform* label : group->transform.Children()) label->Owner().SetActive(i++ == index);
}

// Resets turn and scale too, since a spin can stop at any width between 0.1 and 1.
void UICoinFlyItem::StopSpin() {
    _rotateTween.Kill();
    _rotateTween = {};
    if (GameObject* c = coinTrans.Get()) {
        c->transform.SetLocalEulerAngles(glm::vec3(0.0f));
        c->transform.SetLocalScale(glm::vec3(1.0f));
        c->SetActive(false);
    }
}

void UICoinFlyItem::Finish() {
    Owner().SetActive(false);
    if (GameObject* group = textImgGroup.Get()) group->SetActive(true);
    StopSpin();
    // The callback is moved out and the member cleared before the call. It therefore runs once,
    // and a callback that calls Show on this item again does not lose the new one.
    std::function<void()> done = std::move(finish);
    finish = {};
    if (done) done();
}

// A new Show replaces a callback that has not run yet, so a caller that counts on it should reuse
// an item only after it has finished. A full run takes 2.5 seconds.
void UICoinFlyItem::Show(int32_t index, glm::vec2 start, glm::vec2 end, std::function<void()> onFinish) {
    flight.Kill();
    StopSpin();
    finish = std::move(onFinish);
    ShowOnlyLabel(index);
    Place(start);
    auto self = ComponentRef<UICoinFlyItem>::From(this);
    // The upper bound is exclusive, hence the + 1. With frameOrigin.y at 900 the item rises to
    // between 700 and 999.
    const float riseTo = frameOrigin.y + static_cast<float>(EngineRandom::Range(kLowestY, kHighestY + 1));
    flight = Tweens::NewSequence();
    flight.Append(Tweens::DOAnchorPosY(Owner().transform, riseTo, kRiseSeconds));
    flight.AppendCallback([self] {
        UICoinFlyItem* item = self.Get();
        if (!item) return;
        if (GameObject* group = item->textImgGroup.Get()) group->SetActive(false);
        GameObject* coin = item->coinTrans.Get();
        if (!coin) return;
        coin->SetActive(true);
        item->_rotateTween.Kill();
        // The UI draws flat: the turn about y shows as the coin's width.
        item->_rotateTween = Tweens::Virtual(0.0f, -360.0f, 1.0f,
                                             [h = coin->Handle()](float deg) {
                                                 GameObject* c = h.Get();
                                                 if (!c) return;
                                                 c->transform.SetLocalEulerAngles({0.0f, deg, 0.0f});
                                                 // At 60 degrees the width is 0.5. At 90 degrees the
                                                 // cosine is 0, and the floor of 0.1 keeps a thin
                                                 // edge visible.
                                                 const float w =
                                                     std::max(0.1f, std::abs(std::cos(glm::radians(deg))));
                                                 c->transform.SetLocalScale({w, 1.0f, 1.0f});
                                             })
                                 .SetLoops(-1, LoopType::Restart)
                                 .SetTarget(coin->Handle());
    });
    flight.AppendInterval(kPauseSeconds);
    flight.Append(Tweens::DOAnchorPos(Owner().transform, end, kFlySeconds));
    flight.OnComplete([self] {
        if (UICoinFlyItem* item = self.Get()) item->Finish();
    });
    flight.SetTarget(Owner().Handle());
}

// Ignores the index and the end point. Range(0, 2) picks label 0 or 1, and the sequence goes from
// the rise straight to Finish.
void UICoinFlyItemFruit::Show(int32_t, glm::vec2 start, glm::vec2, std::function<void()> onFinish) {
    flight.Kill();
    StopSpin();
    finish = std::move(onFinish);
    ShowOnlyLabel(EngineRandom::Range(0, 2));
    Place(start);
    auto self = ComponentRef<UICoinFlyItem>::From(this);
    const float riseTo = frameOrigin.y + static_cast<float>(EngineRandom::Range(kLowestY, kHighestY + 1));
    flight = Tweens::NewSequence();
    flight.Append(Tweens::DOAnchorPosY(Owner().transform, riseTo, kRiseSeconds));
    flight.OnComplete([self] {
        if (UICoinFlyItem* item = self.Get()) item->Finish();
    });
    flight.SetTarget(Owner().Handle());
}

}  // namespace tumbla
