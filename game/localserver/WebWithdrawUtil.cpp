/*
 * Builds the cash page's address from the local server's current balances and hands it to the
 * system browser.
 */
#include "game/localserver/WebWithdrawUtil.h"

#include "game/net/CashServerHelper.h"
#include "game/foundation/StringExtension.h"
#include "game/localserver/ShadowServerData.h"

namespace tumbla {

std::string WebWithdrawUtil::URL() {
    return CashServerHelper::S3URL();
}

std::string WebWithdrawUtil::PageAddress() {
    // The local server keeps dollars in hundredths.
    const double dollars = ShadowServerData::Coin() * 0.01;
    // A stored 250 goes out as 2.5 dollars, while tokens and cards go out unscaled. The base
    // address must not carry a query of its own.
    return StringExtension::Format(
        "{0}?useDollar={1}&useCoin={2}&useAmazon={3}&needDollar=100&needCoin=1000000&needAmazon=50", URL(), dollars,
        ShadowServerData::Token(), ShadowServerData::AmazonCard());
}

OpenResult WebWithdrawUtil::OpenWebWithdraw() {
    return UrlOpener::OpenUrl(PageAddress());
}

}  // namespace tumbla
