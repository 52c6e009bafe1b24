/*
 * Ties component names to their C++ classes in the ComponentRegistry, so that templates can ask
 * for the bonus panels and slot machine parts by name. RegisterBonusPanels is the single entry
 * point and calls the file-local slot helper on its way.
 */
#include "game/bonus/BonusPanels.h"

#include "engine/core/Template.h"
#include "game/bonus/LuckyRoulette.h"
#include "game/bonus/Slots.h"
#include "game/bonus/SlotsLine.h"
#include "game/bonus/UIBonusInfoPanels.h"
#include "game/bonus/UICoinFlyItem.h"
#include "game/bonus/UICoinFlyPanel.h"
#include "game/bonus/UICollectionPanel.h"

namespace tumbla {
namespace {

// The slot machine's scene components.
void RegisterSlotsComponents() {
    // The string is the lookup key: renaming it without changing the templates that use it breaks
    // the link, while renaming the class alone does not.
    ComponentRegistry::Register<Slots>("Slots");
    ComponentRegistry::Register<SlotsLine>("SlotsLine");
    ComponentRegistry::Register<SlotsCell>("SlotsCell");
}

}  // namespace

// Has to run before a template naming one of these components is instantiated.
void RegisterBonusPanels() {
    ComponentRegistry::Register<UICoinFlyPanel>("UICoinFlyPanel");
    ComponentRegistry::Register<UICoinFlyItem>("UICoinFlyItem");
    ComponentRegistry::Register<UICoinFlyItemFruit>("UICoinFlyItemFruit");
    ComponentRegistry::Register<UICollectionPanel>("UICollectionPanel");
    ComponentRegistry::Register<UICollectLine>("UICollectLine");
    ComponentRegistry::Register<UICollectLetter>("UICollectLetter");
    ComponentRegistry::Register<LuckyRoulette>("LuckyRoulette");
    RegisterSlotsComponents();
    // The small panels around the bonus games.
    ComponentRegistry::Register<UIFreeTimePanel>("UIFreeTimePanel");
    ComponentRegistry::Register<UILuckyEnergyPanel>("UILuckyEnergyPanel");
    ComponentRegistry::Register<UICrazyNightPanel>("UICrazyNightPanel");
    ComponentRegistry::Register<UILightHousePanel>("UILightHousePanel");
    ComponentRegistry::Register<UICelebratePanel>("UICelebratePanel");
}

}  // namespace tumbla
