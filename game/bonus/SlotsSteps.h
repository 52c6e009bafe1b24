#pragma once
// The slot machine's automation steps.
//
//   slots result TYPE [COUNT]   the next spin's result, instead of the server's:
//        TYPE green|golden|tokens|coins|card|purple|none (or 0-6); COUNT picks
//        a golden win's prize (tokens 144, 90, 180, 214; coins 112, 60, 102, 72)
//   slots spins N     the player holds N more spins (1-100)
//   slots night [SECONDS]   the board turns to night (default 45 s) and the machine looks for a spin

namespace tumbla::SlotsSteps {

void Register();

}  // namespace tumbla::SlotsSteps
