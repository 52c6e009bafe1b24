#include "game/core/UI.h"

namespace tumbla {

const std::vector<std::string> UI::NOMASK{
    "UILoginPanel",   "UIMainPanel",       "UIDramaPanel",   "UIRouletteResultPanel", "UIShopPanel",
    "UILoadingPanel", "UITaskResultPanel", "UICoinFlyPanel", "UIDebugPanel",
};

const std::map<std::string, int32_t> UI::dicBar{
    {"UIDetailInfoPanel", 1}, {"UIOverviewPanel", 1}, {"UIPrestigePanel", 2}, {"UICollectPanel", 1},
    {"UIWatchADPanel", 1},    {"UIVIPADPanel", 1},    {"UIReviewPanel", 1},   {"UIBoostPanel", 1},
    {"UIADBoostPanel", 1},    {"UIRoulettePanel", 1}, {"UIBagPanel", 1},      {"UIConfirmPanel", 1},
    {"UIMapPanel", 2},        {"UIDailyPanel", 1},
};

}  // namespace tumbla
