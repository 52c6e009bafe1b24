/*
 * Forwards a sound request by name to the current door object.
 */
#include "engine/ui/UiSound.h"

namespace tumbla {

void UiSound::Play(const std::string& name) { Get().PlayEffect(name); }

}  // namespace tumbla
