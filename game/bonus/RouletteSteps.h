#pragma once
// The lucky roulette's automation step.
//
//   roulette [COUNT]   the player holds COUNT (1-100, default 1) more
//                      roulette spins; by day the wheel starts at once. The
//                      answer is the "roulette" dump section.

namespace tumbla::RouletteSteps {

void Register();

}  // namespace tumbla::RouletteSteps
