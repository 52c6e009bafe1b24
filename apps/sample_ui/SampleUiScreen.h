#pragma once
// The UI sample's screen, built in code on a World: a balance that rolls, a
// row of bound buttons (one of them grays another out), a slider with a
// filled bar, a tab bar, a masked scrolling list, a spinner, a radial fill
// that breathes, a flow-light button and a pop-up panel that opens and
// closes with the panel tweens, and a digits-only phone field.

#include <cstdint>
#include <string>

#include "engine/core/Handles.h"

namespace tumbla {
class World;
}

namespace tumbla::sample {

struct SampleUiState {
    std::int64_t coins = 0;
    int tab = -1;
    float slider = 0.0f;
    bool grayed = false;
    int opened = 0;
    int closed = 0;
    std::string phone;  // the phone field's text when its edit last ended
};

class SampleUiScreen {
public:
    // Builds the screen under a new root canvas of `world`.
    explicit SampleUiScreen(World& world);

    const SampleUiState& State() const { return state; }
    // "Canvas/..." path of the named widget, for scripted clicks.
    static std::string PathOf(const std::string& widget);

private:
    void BuildHeader();
    void BuildButtons();
    void BuildSlider();
    void BuildTabs();
    void BuildList();
    void BuildDecor();
    void BuildPhoneField();
    void BuildPopup();
    void OpenPopup();
    void ClosePopup();

    World& world;
    ObjectHandle canvas;
    ObjectHandle coinsText;
    ObjectHandle addButton;
    ObjectHandle sliderLabel;
    ObjectHandle popupLayer;
    ObjectHandle popup;
    SampleUiState state;
};

}  // namespace tumbla::sample
