#pragma once
// The UI's automation steps.
//
//   panel NAME         shows a declared panel by name (UICollectionPanel, UIDebugPanel, ...)
//   panel close NAME   closes it

namespace tumbla::MainScreenSteps {

void Register();

}  // namespace tumbla::MainScreenSteps
