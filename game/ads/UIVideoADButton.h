#pragma once
// The behaviour of every button that offers a rewarded video (refills,
// tools, spin again). It shows whether a video can be played now:
//   ready     enabled sprite, video icon, text 4009 "Watch" (4014 "Spin
//             Again" on the spin-again buttons), no spinner
//   not ready disabled sprite, spinner, text 4010 "Loading", no icon
//   free      enabled sprite, text 1027 "Free", neither icon nor spinner;
//             readiness changes are ignored until free mode ends
// It follows ADManager::onRewardADChange from its creation to its end; a
// button created while no video is ready reports the "gray" analytics
// event of its position. The click itself belongs to the panel.
//
// Template ("UIVideoADButton" on the button's object): "adPosition" (0-5
// or its name), "btnEnableSprite", "btnDisableSprite" (UI atlas names).
// Its parts are its children "iconVideo", "loading" and "Text" (the piece
// UIPanel/Common/VideoButton has them).

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handles.h"

namespace tumbla {

class Button;
class UiText;

class UIVideoADButton : public Component {
public:
    enum class AdPosition : int32_t { None = 0, WALL = 1, CLEAR = 2, SHAKE = 3, SLOTSAGAIN = 4, ROULETTEAGAIN = 5 };

    ComponentRef<Button> button;
    ObjectHandle iconVideoGo;
    ObjectHandle loadingGo;
    ComponentRef<UiText> btnText;
    std::string btnEnableSprite = "btn_red_162";
    std::string btnDisableSprite = "btn_grey_162";
    AdPosition adPosition = AdPosition::None;

    UIVideoADButton& SetIsFree(bool isFree);
    void CheckAD();
    bool IsFree() const { return _isFree; }
    std::optional<bool> HasAd() const { return _hasAd; }

    // The analytics event of a position ("wall_ads", ...); "" for None.
    static const char* EventName(AdPosition position);

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Awake() override;
    void OnDestroy() override;

private:
    void FindParts();
    void SetSprite(const std::string& name);
    void SetText(int32_t key, const std::string& english);

    bool _isFree = false;
    std::optional<bool> _hasAd;
    int changeListener = 0;
};

}  // namespace tumbla
