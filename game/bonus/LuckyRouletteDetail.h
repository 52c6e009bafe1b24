#pragma once
// Private to the roulette's two source files: its static state and sound helpers.

#include <cstdint>

#include "game/presentation/SoundManager.h"

namespace tumbla::roulette_detail {

struct State {
    bool running = false;
    int32_t lastType = -1;
    float wheelAngle = 0.0f;  // degrees turned so far in the current or last spin
    int32_t spins = 0;        // results received in this run
};

State& S();
// Nothing without a sound manager (tests, tools).
void PlayEffect(const char* name);
void PlayLoop(const char* name, float seconds);

}  // namespace tumbla::roulette_detail
