#pragma once
// The settings panel ("UISettingPanel"): the sound switch, the vibration
// switch, the info panel and the social account.
//
// The sound switch shows voiceOffSprite while the effect volume is 0; a tap
// sets both the effect and the music volume to 1 when the effect volume was
// 0, else both to 0 (the sound manager stores them). The vibration switch
// shows vibrateOffSprite while UserData::VibrateFlag is 1 (off); a tap flips
// the flag and saves the player state. Info closes this panel and opens
// "UIInfoPanel" (tips); the account button closes it and opens
// "UIFacebookPanel" while no social profile is bound, else "UIAccountPanel".
//
// Template fields (sprite names in "SpriteAtlas/UIAtlas"): voiceOnSprite,
// voiceOffSprite, vibrateOnSprite, vibrateOffSprite. Buttons by name:
// btnClose, btnInfo, btnFacebook, btnVoice, btnVibrate.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handles.h"

namespace tumbla {

class UISettingPanel : public Component {
public:
    static constexpr const char* kAtlas = "SpriteAtlas/UIAtlas";

    std::string voiceOnSprite = "set_voice_on";
    std::string voiceOffSprite = "set_voice_off";
    std::string vibrateOnSprite = "set_vibrate_on";
    std::string vibrateOffSprite = "set_vibrate_off";

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Awake() override;

    void OnVoice();
    void OnVibrate();
    // The sprite names the two switches show now.
    std::string VoiceSprite() const;
    std::string VibrateSprite() const;

private:
    void Refresh();

    ObjectHandle btnVoice;
    ObjectHandle btnVibrate;
};

}  // namespace tumbla
