#pragma once
// The collection book ("UICollectionPanel"): 38 drift bottles in 13 lines
// of three. A bottle the player owns shows its sprite and opens its letter;
// one not found yet (and slot 38, which has no bottle) shows a shadow and
// cannot be tapped. Bottle b uses sprite group b / 13 + 1 and parchment
// b / 13.
//
// Parts by child name: closeBtn, btnInfo, content (where lines go),
// linePrefab (an inactive line with buttons btn0..btn2), collectLetter (the
// letter view with UICollectLetter).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace tumbla {

class UICollectLetter;

class UICollectLine : public Component {
public:
    static constexpr int32_t ITEM_COUNT = 3;
    static constexpr int32_t MAX_ITEM_COUNT = 39;
    static constexpr const char* SHADOW_PATH = "icn_bottle_shadow_";
    static constexpr const char* COLLECT_PATH = "icn_bottle_";
    static constexpr const char* ALTAS = "SpriteAtlas/CollectionsAtlas";
    static constexpr int32_t kLastBottle = 37;

    std::vector<ObjectHandle> btns;

    void Awake() override;
    // Fills bottles 3L .. 3L+2 of line L.
    void Init(int32_t lineIndex, ComponentRef<UICollectLetter> letter);

    // The sprite for bottle b, or nothing when the slot is hidden (b > 38).
    struct Look {
        std::string sprite;
        bool owned = false;
    };
    static std::optional<Look> LookOf(int32_t b);
};

class UICollectLetter : public Component {
public:
    static constexpr const char* kLetters = "TextAssets/drift_bottle_letter";
    static constexpr float kOpenSeconds = 0.2f;

    ObjectHandle content, closeBtn, letterText;
    std::vector<ObjectHandle> bgParchements;

    // Letters of every bottle, read once from the text asset and kept.
    static const std::vector<std::string>& letters();
    static void ResetForTests();

    void Awake() override;
    // Opens letter `index`; nothing for a letter that does not exist.
    void ShowLetter(int32_t index);
    void Hide();
};

class UICollectionPanel : public Component {
public:
    static constexpr int32_t kLines = 13;
    static constexpr float kLineHeight = 86.0f;

    void Awake() override;
};

}  // namespace tumbla
