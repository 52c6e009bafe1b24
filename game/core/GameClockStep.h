#pragma once
// The automation step "clock", which sets or jumps the scripted clock
// (GameClock::UseScriptedClock):
//
//   clock 2026-03-01T09:59:50        the device's local time is now this
//   clock 2026-03-01T09:59:50Z       a UTC instant (also +HH:MM / -HH:MM
//                                    offsets), shown in the device's zone
//   clock +4320                      every clock jumps 4,320 s forward
//
// Once frames have run, setting an instant is a forward jump of every
// clock (device and server alike); an instant in the past is refused. The
// answer carries the device and server time after the step.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tumbla::GameClockStep {

// Registers "clock" (before a script is checked).
void Register();

// "YYYY-MM-DDTHH:MM:SS" with an optional "Z" or "+HH:MM"/"-HH:MM": its local
// ticks (device zone); nothing for anything else.
std::optional<int64_t> ParseInstant(std::string_view text);

}  // namespace tumbla::GameClockStep
