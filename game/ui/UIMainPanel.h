#pragma once
// The main screen ("UIMainPanel", Layer1, never masked or recorded): the
// overlay over the board for the whole game. Its widgets are components of
// their own (UIMainWidgets.h, UIMainCoinNumber.h, UIMainHourglass.h,
// UIMainToolButtons.h); the panel itself keeps the banners, the "again"
// flags and the top bar, and owns the board's screen door (hourglass count,
// night hint, no-baffle countdown, jar labels) while it lives.
//
// Hazard: the panel covers the whole screen. Its background and every
// container take no raycasts, so "is the pointer over UI" stays false over
// the board; only buttons do. Nothing sits under the usual hold point.
//
// Parts by child name: Top (the balance bar, `topBar`), wallBtn, shakeBtn,
// noBaffleBtn, freeTimePanel, bigWinPanel (its imgIcon), taptapHint,
// nightHint, txtSaved, txtEnergy, debugBtn (shown when the setting
// "app.debugPanel" is true), videoAdBtn (an empty slot for the video
// button, hidden until a video button takes it).

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "game/core/EventCenter.h"
#include "game/ui/PanelManager.h"

namespace tumbla {

class UIMainWallButton;
class UIMainShakeButton;
class UIMainNoBaffleButton;

class UIMainPanel : public Component, public IMainPanelBar {
public:
    static constexpr const char* kBigWinTimer = "ShowBigWin";
    static constexpr const char* kFreeTimeTimer = "ShowFreeTimePanel";
    static constexpr float kBannerSeconds = 2.0f;
    static constexpr const char* kDebugSetting = "app.debugPanel";
    // SlotsRewardType::Coins100, the reward with the big coin icon.
    static constexpr int32_t kCoins100 = 3;

    ComponentRef<UIMainWallButton> wallBtn;
    ComponentRef<UIMainShakeButton> shakeBtn;
    ComponentRef<UIMainNoBaffleButton> noBaffleBtn;
    ObjectHandle topBar, freeTimePanel, bigWinPanel, imgIcon, taptapHint, nightHint, txtSaved, txtEnergy;
    bool slotsAgainFlag = false;
    bool rouletteAgainFlag = false;

    // The open main screen, or nullptr.
    static UIMainPanel* Instance();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void SetBar(GameObject& parent, int32_t type) override;
    void ShowBigWin(int32_t slotsRewardType);
    void ShowFreeTimePanel();
    void ShowTapTap();
    void HideTapTap();
    void ShowNightHint();
    void HideNightHint();
    void ShowJarLabels(const std::string& saved, const std::string& energy);

    bool wallClickFlag() const;
    void setWallClickFlag(bool v);
    bool shakeClickFlag() const;
    void setShakeClickFlag(bool v);
    bool baffleClickFlag() const;
    void setBaffleClickFlag(bool v);
    int32_t BaffleCount() const;

    void OnSlotsAgain(const EventPayload& = {});
    void OnRouletteAgain(const EventPayload& = {});

private:
    static void SetActive(ObjectHandle h, bool active);
    ObjectHandle barHome;  // where the top bar sits on the main screen
};

}  // namespace tumbla
