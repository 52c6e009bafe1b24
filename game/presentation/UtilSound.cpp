/*
 * Picks one of three background tracks from the global mode flags and hands it to the sound
 * manager.
 */
#include "game/presentation/UtilSound.h"

#include "game/core/GameSound.h"
#include "game/core/GlobalData.h"
#include "game/presentation/SoundManager.h"

namespace tumbla::Util {

void PlayCorrectSound() {
    SoundManager* sound = SoundManager::Instance();
    if (!sound) return;
    // The balloon flag is tested first, so a balloon boost at night still plays BALLOON.
    sound->PlayBacksound(GlobalData::balloonFlag ? GameSound::BALLOON
                         : GlobalData::nightFlag ? GameSound::ENTERNIGHT
                                                 : GameSound::BGM);
}

}  // namespace tumbla::Util
