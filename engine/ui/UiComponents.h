#pragma once
// Registers every UI widget type with the ComponentRegistry under its
// template name: Canvas, CanvasGroup, Image, Text, Button, Toggle, Slider,
// InputField, ScrollRect, RectMask2D, Mask, LayoutElement,
// ContentSizeFitter, HorizontalLayoutGroup, VerticalLayoutGroup,
// ImageRaycastFilter, WorldAnchor and the button behaviours (ButtonBehaviours.h).
// Call once at start-up, before any template is instantiated.

namespace tumbla {

void RegisterUiComponents();

}  // namespace tumbla
