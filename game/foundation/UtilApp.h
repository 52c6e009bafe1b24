#pragma once
// Util members for the device and the application: vibration, quitting,
// dropping cached assets, and the network state. What the device can do and
// what the player allows come from their owners through the setters below
// (the UI's start-up installs them); without them vibration does nothing
// and the network reads as connected.

#include <cstdint>
#include <functional>

namespace tumbla {

namespace Util {

// Buzzes the device unless the player turned vibration off. `type` is not
// used (one kind of buzz).
void Vibrate(int32_t type = 0);
// `allowed`: the player's choice (true = vibrate); `buzz`: the device.
void SetVibration(std::function<bool()> allowed, std::function<void()> buzz);
// Asks the app to quit: the frame loop runs the usual quit path (quit
// notifications, saves) at the end of the frame.
void ExitApp();
// Drops every cached template and text; live objects keep theirs.
void ClearMemory();
// Despite its name: true (non-zero) when a network connection exists, as
// the device bridge reports it.
bool NetNotAvailable();
// The device bridge's network state (1 = connected).
void SetNetworkStateSource(std::function<int32_t()> source);

// Forgets the installed sources (tests).
void ResetAppForTests();

}  // namespace Util

}  // namespace tumbla
