#pragma once
// What the stand-in backends need to know, read from the same settings tree
// as the game ("crypto.*" and "devserver.*"), so both sides agree on keys.
//
// Holds secrets (AES key and vector, signing constant, operator token):
// never log a DevServerConfig or any of those fields.

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace tumbla {

struct DevServerConfig {
    // Message encryption and request signing, shared with the game.
    std::string aesKey;   // 16 ASCII characters
    std::string aesIv;    // 16 ASCII characters
    std::string signKey;  // the request-signing constant

    // Guards the operator page. Empty disables the page entirely.
    std::string operatorToken;

    // One token purchase turns this many chips (dollar hundredths) into
    // this much energy.
    int energyLotChips = 200;
    int energyLotEnergy = 40;

    // Country answered by /api/country, by client address.
    std::string defaultCountry = "US";
    std::map<std::string, std::string> countryByAddress;

    int verifyCodeTtlSeconds = 600;
    int verifyCodeMinIntervalSeconds = 60;
    // For scripted runs only: every verification code sent is this one
    // (six digits). Empty, the default, draws a random code.
    std::string fixedVerifyCode;
    // Remote requests whose timestamp is further than this from the
    // server's clock are refused (replay window).
    int timestampWindowSeconds = 300;

    // Offerwall worth reported back per credited token (USD).
    double offerwallWorthPerToken = 0.001;
    // Video refills reported with a token purchase for users the server has
    // no count for.
    int defaultAdTimes = 30;

    // Folder of the served configuration files, ending in '/'. Empty: the
    // built asset folder's "devserver/config/".
    std::string configDir;
    // Folder of the database file, ending in '/'. Empty: the data folder's
    // "devserver/".
    std::string dataDir;

    // Reads "crypto.aesKey/aesIv/signKey" and every "devserver.*" key;
    // missing or mistyped keys keep the defaults above (logged as warnings).
    static DevServerConfig FromJson(const nlohmann::json& settingsTree);

    // "" when the configuration can run a server; otherwise what is wrong
    // (names the field, never its value).
    std::string Validate() const;
};

}  // namespace tumbla
