#include "game/bonus/BonusPanels.h"

#include "engine/core/Template.h"
#include "game/bonus/LuckyRoulette.h"
#include "game/bonus/UICoinFlyItem.h"
#include "game/bonus/UICoinFlyPanel.h"
#include "game/bonus/UICollectionPanel.h"

namespace tumbla {

void RegisterBonusPanels() {
    ComponentRegistry::Register<UICoinFlyPanel>("UICoinFlyPanel");
    ComponentRegistry::Register<UICoinFlyItem>("UICoinFlyItem");
    ComponentRegistry::Register<UICoinFlyItemFruit>("UICoinFlyItemFruit");
    ComponentRegistry::Register<UICollectionPanel>("UICollectionPanel");
    ComponentRegistry::Register<UICollectLine>("UICollectLine");
    ComponentRegistry::Register<UICollectLetter>("UICollectLetter");
    ComponentRegistry::Register<LuckyRoulette>("LuckyRoulette");
}

}  // namespace tumbla
