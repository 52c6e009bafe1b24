#pragma once
// Registers the bonus games' panel behaviours for templates (the fly-in
// layer, its items, the collection book). The game's start-up calls it
// beside the UI's own registration.

namespace tumbla {

void RegisterBonusPanels();

}  // namespace tumbla
