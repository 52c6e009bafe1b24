#pragma once
// The three tool panels behind the main screen's tool buttons: "UIWallPanel",
// "UIShakePanel" and "UINoBafflePanel". One flow, ToolPanel:
//   - created: the video button shows its free form while a free use is
//     left, else whether a video is ready;
//   - the video button (guarded by btnFlag): a free use is spent at once
//     (the button's guide step becomes 2, the free count 0) and the tool
//     starts; without one a video must be ready ("no video" toast, key 1053,
//     and the panel stays otherwise), and its reward starts the tool, logs
//     "success" and adds a saved coin, its close closes the panel;
//   - the close button logs "no" and closes;
//   - going away (deactivation) always hands the main screen's button its
//     click flag back through releaseBtnFlag, earned or not.
//
// Template parts by name: closeBtn, btnVideoADBtn (a UIVideoADButton).

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handles.h"
#include "game/ui/UIToolsAbsPanel.h"

namespace tumbla {

class RewardADNotify;
class UIVideoADButton;

class ToolPanel : public UIToolsAbsPanel {
public:
    enum class AdPosition : int32_t { WALL = 1, CLEAR = 2, SHAKE = 3 };

    ObjectHandle closeBtn;
    ComponentRef<UIVideoADButton> btnVideoADBtn;
    bool btnFlag = true;
    Action onCompletion;

    virtual AdPosition adPosition() const = 0;
    virtual int32_t freeCount() const = 0;
    virtual void setFreeCount(int32_t v) = 0;
    virtual const char* uiPanelName() const = 0;
    virtual int32_t rewardSubType() const = 0;
    virtual void releaseBtnFlag(bool v) = 0;

    // "wall_ads", "shake_ads" or "clear_ads".
    static const char* AnalyticsName(AdPosition position);

    void Show(Action completion) override { onCompletion = std::move(completion); }
    void Awake() override;
    void OnDisable() override;
    void OnClick();

protected:
    std::shared_ptr<RewardADNotify> GetRewardNotify();
    void ClosePanel();
};

class UIWallPanel : public ToolPanel {
public:
    AdPosition adPosition() const override { return AdPosition::WALL; }
    int32_t freeCount() const override;
    void setFreeCount(int32_t v) override;
    const char* uiPanelName() const override;
    int32_t rewardSubType() const override;
    void releaseBtnFlag(bool v) override;
};

class UIShakePanel : public ToolPanel {
public:
    AdPosition adPosition() const override { return AdPosition::SHAKE; }
    int32_t freeCount() const override;
    void setFreeCount(int32_t v) override;
    const char* uiPanelName() const override;
    int32_t rewardSubType() const override;
    void releaseBtnFlag(bool v) override;
};

class UINoBafflePanel : public ToolPanel {
public:
    AdPosition adPosition() const override { return AdPosition::CLEAR; }
    int32_t freeCount() const override;
    void setFreeCount(int32_t v) override;
    const char* uiPanelName() const override;
    int32_t rewardSubType() const override;
    void releaseBtnFlag(bool v) override;
};

}  // namespace tumbla
