#pragma once
// Canvas roots, group alpha/interaction, and rectangular masks.
//
// Canvas: a root of UI drawing. A canvas whose object has no Canvas above
// it covers the whole window (its own RectTransform is ignored) and is drawn
// in `sortingOrder` (ties: tree order), overlay mode only. Fields:
//   "sortingOrder" (0), "renderMode" ("overlay"; anything else is logged and
//   drawn as overlay).
// CanvasGroup: "alpha" (1), "interactable" (true), "blocksRaycasts" (true),
//   "ignoreParentGroups" (false). Alpha multiplies down the tree; a group
//   with blocksRaycasts off makes its whole subtree transparent to the
//   pointer (clicks reach what is below); interactable off keeps the
//   subtree's widgets from acting but still blocks the pointer.
// RectMask2D / Mask: children are clipped to the object's rectangle, both
//   in drawing and in hit-testing. Mask also takes "showMaskGraphic" (true):
//   whether its own image is drawn.

#include "engine/core/Component.h"

namespace tumbla {

class Canvas : public Component {
public:
    int sortingOrder = 0;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
};

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
};

class RectMask2D : public Component {};

class Mask : public Component {
public:
    bool showMaskGraphic = true;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
};

// The effective group state of an object: product of alphas and the AND of
// the flags of every active, enabled CanvasGroup from the object up to the
// first one that ignores its parents.
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState EffectiveGroupState(const GameObject& object);

}  // namespace tumbla
