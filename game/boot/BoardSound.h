#pragma once
// The board's sounds until the game's sound manager exists: effects by
// resource name ("sounds/getscore") as single effects (one global limit of
// 0.06 s of game time between two, so pin and collector hits do not stack),
// the looping board music, and pausing both with the app. Lives on a scene
// object that survives scene loads, so its sources stop with the World.
// Silent when the audio device could not be opened. While it exists it is
// the board's sound door (BoardSoundDoor: effects, music, pause).

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace tumbla {

class BoardSound : public Component {
public:
    static constexpr const char* kObjectName = "BoardSound";
    static constexpr double kSingleEffectGap = 0.06;  // game seconds

    // The one instance (nullptr when none exists).
    static BoardSound* Instance();

    // A single effect: ignored within kSingleEffectGap of the previous one,
    // while paused and for an empty name.
    void PlaySingleEffect(const std::string& name);
    // Starts `name` looping from its beginning (the board's music).
    void PlayMusic(const std::string& name);
    void SetPaused(bool paused);

    // Effects actually started (tests).
    int EffectsStarted() const { return effectsStarted; }

    void Awake() override;
    void OnDestroy() override;

private:
    AudioSource effects;
    MusicSource music;
    double lastSingle = -1.0;
    bool paused = false;
    int effectsStarted = 0;
};

}  // namespace tumbla
