#pragma once
// The main screen's small widgets. Each sits on its own object of the
// "UIMainPanel" template and finds its parts by child name when it wakes;
// each listens to its own event (subscribed at creation, dropped with the
// component) and refreshes from the player state.
//
//   UIMainTokenGroup     textToken       UPDATECOIN          "N0" (1,000,000)
//   UIMainDollarsGroup   textDollar      UPDATEHBCASH        "0.##" (12.5, 3)
//   UIMainCardGroup      textAmazonCard  UPDATE_AMAZON_CARD  plain integer
//   UIMainSlotsHint      hintSlot, textSlot            ON_ADD_SLOTS_NUM
//   UIMainRouletteHint   hintRoulette, textRouletee    ON_ADD_ROULETTE_NUM
//   UIMainRewardHint     hintReward, textReward, imgReward  ON_ADD_SLOTS_REWARD_NUM
//   UIMainInfoButton, UIMainSettingButton, UIMainMaxBonusButton: a Button on
//   the same object opening its panel; TapPanel: the tap hint's sprite.
//
// The balance groups copy what they show into the local server's store
// (dollars as cents, rounded as the player state rounds them) and open the
// conversion panel when tapped. A balance text carrying a TextRoll rolls to
// a new value in its own format (the dollars roll through whole cents). The hints only move on their events.

#include <cstdint>
#include <string>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "game/core/EventCenter.h"

namespace tumbla {

// The texts the balance widgets show.
namespace MainFormats {
std::string Tokens(int64_t tokens);  // "N0": 1000000 -> "1,000,000"
std::string Dollars(float dollars);  // "0.##": 12.5 -> "12.5", 3 -> "3"
std::string Cards(int32_t cards);
// Dollars as the server keeps them (hundredths), rounded to the nearest cent.
int32_t DollarsToCents(float dollars);
}  // namespace MainFormats

class UIMainTokenGroup : public Component {
public:
    void Awake() override;
    void OnDestroy() override;
    void Refresh(const EventPayload& = {});
    ObjectHandle textToken;

private:
    void Show(bool roll);
};

class UIMainDollarsGroup : public Component {
public:
    void Awake() override;
    void OnDestroy() override;
    void Refresh(const EventPayload& = {});
    ObjectHandle textDollar;

private:
    void Show(bool roll);
};

class UIMainCardGroup : public Component {
public:
    void Awake() override;
    void OnDestroy() override;
    void Refresh(const EventPayload& = {});
    ObjectHandle textAmazonCard;

private:
    void Show(bool roll);
};

// A tab sliding in from the left edge while its count is above 0.
class UIMainHintBase : public Component {
public:
    static constexpr float kShownX = 184.0f;
    static constexpr float kSlideSeconds = 0.5f;
    // Anchored X the tab is moving to (or rests at).
    float TargetX() const { return targetX; }
    int32_t Count() const { return count; }

protected:
    void Slide(ObjectHandle tab, ObjectHandle text, int32_t value);
    float targetX = 0.0f;
    int32_t count = 0;
    Tween slide;
};

class UIMainSlotsHint : public UIMainHintBase {
public:
    void Awake() override;
    void OnDestroy() override;
    void Refresh(const EventPayload& = {});
    ObjectHandle hintSlot, textSlot;
};

class UIMainRouletteHint : public UIMainHintBase {
public:
    void Awake() override;
    void OnDestroy() override;
    void Refresh(const EventPayload& = {});
    ObjectHandle hintRoulette, textRouletee;
};

class UIMainRewardHint : public UIMainHintBase {
public:
    static constexpr glm::vec4 ColorToken{1.0f, 0.7254902f, 0.105882354f, 1.0f};
    static constexpr glm::vec4 ColorCoin{0.007843138f, 0.61960787f, 0.21960784f, 1.0f};
    void Awake() override;
    void OnDestroy() override;
    void Refresh(const EventPayload& = {});
    ObjectHandle hintReward, textReward, imgReward;
};

class UIMainInfoButton : public Component {
public:
    void Awake() override;
};

class UIMainSettingButton : public Component {
public:
    void Awake() override;
};

class UIMainMaxBonusButton : public Component {
public:
    void Awake() override;
};

// The tap hint's image: "tap_jp" for Japan, else "taptap".
class TapPanel : public Component {
public:
    void Awake() override;
};

}  // namespace tumbla
