#pragma once
// One reel of the slot machine and its cells.
//
// The reel's strip (`content`) holds seven cells made from `cellPrefab`:
// the six symbols and the first one again, each made the first sibling, so
// the strip's top-down layout shows them in reverse and the strip's anchored
// y of -cellHeight x i puts symbol i in the window. A spin tweens y down
// through `loops` whole turns to the target, wrapping by one turn
// (_maxHeightY) whenever it passes below -_maxHeightY, so the strip never
// runs out.
//
// Scene fields: "content", "cellPrefab" (object paths; the template is
// hidden at creation), "duration" (1 s), "loops" (4), "delay" (0.1 s),
// "curve" (ease curve over 0-1; none: OutQuad).

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Tween.h"
#include "game/bonus/Slots.h"

namespace tumbla {

class SlotsCell : public Component {
public:
    ObjectHandle childImg;  // the symbol image (the cell itself when it has none)
    SlotsCellType type = SlotsCellType::Green777;

    void Awake() override;
    void Init(SlotsCellType cellType);
};

class SlotsLine : public Component {
public:
    static constexpr const char* kStopSound = "sounds/slots12";
    static constexpr const char* kLastStopSound = "sounds/slots3";

    float duration = 1.0f;
    int32_t loops = 4;
    float delay = 0.1f;
    ObjectHandle cellPrefab, content;
    std::shared_ptr<const AnimationCurve> curve;

    // Position of this reel among the machine's reels (0 = left).
    int32_t index = 0;

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    // Builds the strip from the symbol list (once; the machine calls it at creation).
    void Init(const std::vector<SlotsCellType>& types);
    // Spins to `type`; runs onCompletion (if any) when the reel stops, then
    // plays the stop sound (the last reel's own for reel 2).
    void SlotsTo(SlotsCellType type, std::function<void()> onCompletion);
    void OnDestroy() override;

    float CellHeight() const { return _cellHeight; }
    float MaxHeightY() const { return _maxHeightY; }
    // The strip's anchored y now.
    float ContentY() const;
    // The symbol in the window now (the cell nearest to it).
    SlotsCellType ShownType() const;
    bool IsTurning() const { return spin.IsActive(); }
    const std::vector<ComponentRef<SlotsCell>>& Cells() const { return _slotsCells; }

private:
    void SetContentY(float y);

    std::vector<ComponentRef<SlotsCell>> _slotsCells;
    float _maxHeightY = 0.0f;
    float _cellHeight = 0.0f;
    bool built = false;
    Tween spin;
};

}  // namespace tumbla
