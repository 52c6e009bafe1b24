#pragma once
// What the day and night states do to the board and the main screen, in one
// place: each call does nothing when its part is missing (unit tests, a
// board without a main screen). Main thread only.

#include <cstdint>
#include <string>

namespace tumbla::scene_board {

// TNGameSystem::GameStage (a fallback value when there is no board).
int32_t Stage();
void SetStage(int32_t stage);
// The moon lights (collection progress) and the car's day/night blinking.
void ShowMoon(bool visible);
void SetMoonCount(int32_t collected);
// Every collector light on or off.
void SetAllLights(bool on);
void RaiseBaffles();
// The collection zone's light chase and the effect's flight to the car.
void RunLightChase();
// The main screen's hourglass; the value is also kept for ShownCount().
void ShowCount(int32_t seconds);
int32_t LastShownCount();
void ShowNightHint(bool visible);
void PlayEffect(const std::string& path);
void PickMusic();
void StopNightMusic();
void OpenPanel(const std::string& name);
// The main screen's pending spin-again offer.
bool SlotsAgainPending();
void ResetForTests();

}  // namespace tumbla::scene_board
