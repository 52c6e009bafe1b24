/*
 * Builds a reel's strip of symbol cells and turns it by moving the strip's anchored y. Init must
 * run before SlotsTo, because it creates the cells and sets the two heights that the position
 * arithmetic uses. SlotsTo tweens towards a target several turns down, SetContentY folds each
 * value back into one turn, and ShownType reads the symbol back from the folded position.
 */
#include "game/bonus/SlotsLine.h"

#include <cmath>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/Log.h"
#include "game/presentation/SoundManager.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "SlotsLine";

}  // namespace

void SlotsCell::Awake() {
    // Found again on every copy: a copied handle would still name the template's child.
    Transform* img = OwnerTransform().FindChild("childImg");
    childImg = img ? img->Owner().Handle() : Owner().Handle();
}

void SlotsCell::Init(SlotsCellType cellType) {
    // Stored before the image check, so SlotsTo can still find a cell that has no picture.
    type = cellType;
    GameObject* o = childImg.Get();
    UiImage* image = o ? o->GetComponent<UiImage>() : nullptr;
    if (!image) {
        Log::W(kTag, "cell {0} has no symbol image", Owner().name);
        return;
    }
    image->SetSprite(Slots::kAtlas, fmt::format("slots_icon{0}", static_cast<int>(cellType) + 1));
}

// A missing or out-of-range number keeps the default. Zero is accepted for loops and delay, but
// duration must be above zero.
void SlotsLine::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    content = context.FindHandle(f.value("content", ""));
    cellPrefab = context.FindHandle(f.value("cellPrefab", ""));
    if (auto it = f.find("duration"); it != f.end() && it->is_number() && it->get<float>() > 0.0f)
        duration = it->get<float>();
    if (auto it = f.find("loops"); it != f.end() && it->is_number_integer() && it->get<int32_t>() >= 0)
        loops = it->get<int32_t>();
    if (auto it = f.find("delay"); it != f.end() && it->is_number() && it->get<float>() >= 0.0f)
        delay = it->get<float>();
    if (auto it = f.find("curve"); it != f.end()) {
        auto c = std::make_shared<AnimationCurve>(AnimationCurve::ReadJson(*it, "SlotsLine.curve"));
        // A curve without keys is dropped, which leaves the tween's default ease in place.
        if (!c->Keys().empty()) curve = std::move(c);
    }
}

void SlotsLine::Init(const std::vector<SlotsCellType>& types) {
    if (built) return;
    GameObject* strip = content.Get();
    GameObject* prefab = cellPrefab.Get();
    if (!strip || !strip->Rect() || !prefab || !prefab->Rect()) {
        Log::E(kTag, "reel {0} needs a content strip and a cell template (UI objects)", Owner().name);
        return;
    }
    // Set only once strip and template have proved usable, so a failed call builds nothing and can
    // be repeated.
    built = true;
    std::vector<SlotsCellType> list = types;
    // The repeated first cell fills the window at the end of a turn, where the strip shows the
    // same picture as at y 0.
    if (!list.empty()) list.push_back(list.front());
    World& world = Owner().GetWorld();
    for (SlotsCellType t : list) {
        GameObject* cell = world.Instantiate(*prefab, &strip->transform);
        if (!cell) continue;
        cell->name = fmt::format("cell{0}", static_cast<int>(t));
        SlotsCell* c = cell->GetComponent<SlotsCell>();
        if (!c) c = &cell->AddComponent<SlotsCell>();
        // Shown explicitly because the template may already be hidden, for example by an earlier
        // reel that shares it.
        cell->SetActive(true);
        c->Init(t);
        cell->transform.SetAsFirstSibling();
        cell->transform.SetLocalScale(glm::vec3(1.0f));
        _slotsCells.push_back(ComponentRef<SlotsCell>::From(c));
    }
    _cellHeight = prefab->Rect()->sizeDelta.y;
    // Counts the symbols without the repeated cell. With six symbols and cells 100 high, one turn
    // is 600, the strip is 700 high and it starts at y -100, showing symbol 1.
    _maxHeightY = _cellHeight * static_cast<float>(types.size());
    RectTransform& r = *strip->Rect();
    r.sizeDelta.y = _maxHeightY + _cellHeight;
    r.anchoredPosition = {0.0f, -_cellHeight};
    prefab->SetActive(false);
}

float SlotsLine::ContentY() const {
    GameObject* strip = content.Get();
    return strip && strip->Rect() ? strip->Rect()->anchoredPosition.y : 0.0f;
}

// With a turn of 600, y -1350 becomes -750 and then -150. Exactly -600 is kept and shows the
// repeated first cell.
void SlotsLine::SetContentY(float y) {
    GameObject* strip = content.Get();
    if (!strip || !strip->Rect()) return;
    // One whole turn of the strip shows the same picture: wrap back into it.
    if (_maxHeightY > 0.0f)
        while (y < -_maxHeightY) y += _maxHeightY;
    strip->Rect()->anchoredPosition = {strip->Rect()->anchoredPosition.x, y};
}

SlotsCellType SlotsLine::ShownType() const {
    // Before Init has run the height is 0 and cannot be divided by.
    if (_cellHeight <= 0.0f) return SlotsCellType::Green777;
    const int32_t n = Slots::kSymbols;
    int32_t i = static_cast<int32_t>(std::lround(-ContentY() / _cellHeight));
    // With cells 100 high, y -340 rounds to 3, and -600 gives 6, which folds to 0. Adding n covers
    // a y above zero: 100 gives -1, which becomes 5.
    i = ((i % n) + n) % n;
    return static_cast<SlotsCellType>(i);
}

void SlotsLine::SlotsTo(SlotsCellType type, std::function<void()> onCompletion) {
    int32_t i = -1;
    for (size_t k = 0; k < _slotsCells.size(); ++k)
        if (SlotsCell* c = _slotsCells[k].Get(); c && c->type == type) {
            i = static_cast<int32_t>(k);
            // The first match wins, so the first symbol resolves to cell 0 and not to its repeat
            // at the end.
            break;
        }
    if (i < 0) {
        Log::E(kTag, "reel {0} has no cell for symbol {1}", index, static_cast<int>(type));
        // Run even though the reel cannot turn: the caller's whole cycle waits for this callback.
        if (onCompletion) onCompletion();
        return;
    }
    // Two tweens at once would both write the strip's y.
    spin.Kill();
    // For cell 3 with height 100 and 4 loops this is -300 - 2400 = -2700, which SetContentY folds
    // to -300, the place of cell 3.
    const float target = -_cellHeight * static_cast<float>(i) - _maxHeightY * static_cast<float>(loops);
    // The callbacks look the reel up through this reference on each call, so a reel that is gone
    // yields 0 or is skipped.
    auto self = ComponentRef<SlotsLine>::From(this);
    spin = Tweens::To<float>([self] { return self.Get() ? self.Get()->ContentY() : 0.0f; },
                             [self](float y) {
                                 if (SlotsLine* l = self.Get()) l->SetContentY(y);
                             },
                             target, duration)
               .SetDelay(delay)
               .SetTarget(Owner().Handle(), self.Id())
               .OnComplete([self, done = std::move(onCompletion)] {
                   SlotsLine* l = self.Get();
                   if (done) done();
                   if (!l) return;
                   if (SoundManager* sound = SoundManager::Instance())
                       sound->PlayEffect(l->index == 2 ? kLastStopSound : kStopSound);
               });
    if (curve) spin.SetEase(curve);
}

void SlotsLine::OnDestroy() { spin.Kill(); }

}  // namespace tumbla
