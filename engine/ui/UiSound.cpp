#include "engine/ui/UiSound.h"

namespace tumbla {
namespace {

UiSound::Player& PlayerSlot() {
    static UiSound::Player player;
    return player;
}

}  // namespace

void UiSound::Play(const std::string& name) {
    if (PlayerSlot()) PlayerSlot()(name);
}

void UiSound::SetPlayer(Player player) { PlayerSlot() = std::move(player); }

void UiSound::ResetForTests() { PlayerSlot() = nullptr; }

}  // namespace tumbla
