/*
 * Binds the names used in templates to the C++ component types of the UI widgets, in one list that
 * has to run before templates refer to them.
 */
#include "engine/ui/UiComponents.h"

#include "engine/core/Template.h"
#include "engine/ui/ButtonBehaviours.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ImageRaycastFilter.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/WorldAnchor.h"

namespace tumbla {

// The string is the lookup key, not the class name: UiImage is registered as "Image" and UiText as
// "Text". Renaming a class leaves templates working, while changing a string breaks those that use
// it.
void RegisterUiComponents() {
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
    ComponentRegistry::Register<UiImage>("Image");
    ComponentRegistry::Register<UiText>("Text");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<Toggle>("Toggle");
    ComponentRegistry::Register<Slider>("Slider");
    ComponentRegistry::Register<InputField>("InputField");
    ComponentRegistry::Register<ScrollRect>("ScrollRect");
    ComponentRegistry::Register<RectMask2D>("RectMask2D");
    ComponentRegistry::Register<Mask>("Mask");
    ComponentRegistry::Register<LayoutElement>("LayoutElement");
    ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter");
    ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    ComponentRegistry::Register<ImageRaycastFilter>("ImageRaycastFilter");
    ComponentRegistry::Register<WorldAnchor>("WorldAnchor");
    // Button behaviours are registered by their own function, so new ones belong there.
    RegisterButtonBehaviours();
}

}  // namespace tumbla
