#pragma once
// The one place where every UI behaviour component is registered for
// templates: the panel manager itself, the shared label component and one
// behaviour per panel. Screens of later features add their line here.

namespace tumbla {

void RegisterUiPanels();

}  // namespace tumbla
