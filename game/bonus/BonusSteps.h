#pragma once
// The bonus games' automation steps.
//
//   fly token|coin|card|fruit INDEX X [COUNT]   COUNT fly-ins of that kind and
//        tier, as a credited item at board-local x X would start (the balance
//        is not changed)
//   bottle INDEX    the player owns one more drift bottle INDEX (0-37)

namespace tumbla::BonusSteps {

void Register();

}  // namespace tumbla::BonusSteps
