#pragma once
// The game's own automation steps and the start of an automation run.
//
//   set tokens N | set dollars D | set cards N | set energy N | set spins N
//   set freeTools N | set videoTokens N
//
// "set" writes through the player-state setters (UserData), so the local
// server's store agrees where the player side mirrors it (tokens, dollars
// as chips, cards); energy is written to both sides (all of it as tier-0
// energy); "spins" is the player's count of slot spins waiting to play
// (UserData::SlotsNum), which the server does not keep; "freeTools" sets
// the free uses of the wall, the shake and the baffle removal together and
// "videoTokens" the token-by-video allowance (both of the daily grants, so
// a script can spend them and watch the next grant). Dollars and cards
// are capped by their setters; the answer gives the value as stored. The
// balance events are raised so the screens refresh.
//
// "clock" comes from the game clock's own folder (GameClockStep.h).

namespace tumbla::GameSteps {

// Registers every game step, each subsystem's own included; the program's
// EngineAppDef::registerSteps.
void Register();
// Only the player's steps of this file ("clock" and "set").
void RegisterPlayerSteps();

// In an automation run's setup, before the board starts: the scripted
// clock, starting at the machine's local time (a script's "clock" step
// moves it), and the board's random draws seeded from the setting
// "app.automationSeed" (the local server's reward draws follow the setting
// "server.seed" instead, the OS source by default).
void BeginAutomationRun();

}  // namespace tumbla::GameSteps
