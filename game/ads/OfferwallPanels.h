#pragma once
// The offerwalls' screens and their list.
//
// OfferwallListController sits on the list piece
// (assets/UIPanel/Common/OfferwallList.json) inside every panel that lists
// the two offerwalls. Children: btnTapjoy (with goTapjoyLoad, its loading
// spinner) and btnIronsource (with goIronsourceLoad). A button takes touches
// only while its wall's content is ready; its spinner shows while it is not.
// Both are checked at Start and then every second (timers
// "OfferwallCheckerTapjoy", "OfferwallCheckerIronsource", stopped at
// destruction). A click runs the hosting panel's callback, then opens the
// wall.
//
// UIOfferwallListPanel ("UIOfferwallListPanel", opened by the main screen's
// offerwall button): its close button and both walls close it.
// UIOfferwallRewardPanel ("UIOfferwallRewardPanel"): the paid amount in
// txtNum ("N0": 1234 -> "1,234") and the content text in txtContent; close
// and confirm close it.
// UIMainOfferwallButton (main screen, object "offerwallBtn"): hidden until
// the offerwall gate opens, checked at Start and every second (timer
// "OfferwallChecker"); once shown it stays. Its click opens the list.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handles.h"

namespace tumbla {

class Button;

class OfferwallListController : public Component {
public:
    static constexpr const char* kTemplate = "UIPanel/Common/OfferwallList";
    static constexpr const char* kTapjoyChecker = "OfferwallCheckerTapjoy";
    static constexpr const char* kIronsourceChecker = "OfferwallCheckerIronsource";

    ObjectHandle btnTapjoy;
    ObjectHandle goTapjoyLoad;
    ObjectHandle btnIronsource;
    ObjectHandle goIronsourceLoad;
    std::function<void()> onTapjoyDidClick;
    std::function<void()> onIronsourceDidClick;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void UpdateTapjoyButton();
    void UpdateIronsourceButton();
    void ClickTapjoy();
    void ClickIronsource();
};

class UIOfferwallListPanel : public Component {
public:
    void Awake() override;
};

class UIOfferwallRewardPanel : public Component {
public:
    std::string strNum;
    std::string content;

    UIOfferwallRewardPanel& SetNum(int64_t num);
    UIOfferwallRewardPanel& setContent(const std::string& str);
    void Awake() override;
    void Start() override { Refresh(); }

private:
    void Refresh();
};

class UIMainOfferwallButton : public Component {
public:
    static constexpr const char* kChecker = "OfferwallChecker";

    ObjectHandle btnOfferwall;

    void Start() override;
    void OnDestroy() override;
    // Shows the button when the gate is open; true once it is shown.
    bool Check();

private:
    bool shown = false;
};

}  // namespace tumbla
