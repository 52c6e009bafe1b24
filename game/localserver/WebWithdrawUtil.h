#pragma once
// The web cash page, opened in the system browser with the local server's
// balances in its query. No screen of the game opens it yet.

#include <string>

#include "engine/platform/UrlOpener.h"

namespace tumbla {

class WebWithdrawUtil {
public:
    // CashServerHelper's S3URL (setting "backend.cashPageUrl").
    static std::string URL();
    // URL() + "?useDollar=<dollars>&useCoin=<tokens>&useAmazon=<cards>&needDollar=100&needCoin=1000000&needAmazon=50".
    static std::string PageAddress();
    static OpenResult OpenWebWithdraw();
};

}  // namespace tumbla
