/*
 * Builds a DevServerConfig from the settings tree and judges whether it can run a server. FromJson
 * starts from the struct's defaults and overwrites one only when the tree holds a value of the
 * right type, so a partial or empty tree still gives a complete object. It does not check ranges
 * or lengths; Validate does, and DevServer::Start refuses to run when that returns a message.
 */
#include "devserver/core/DevServerConfig.h"

#include "devserver/core/VerifyCodes.h"

#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.h"

namespace tumbla {

namespace {

// The returned pointer refers into `tree`, so it is valid only while that tree lives unchanged. A
// key holding JSON null still counts as found and makes the readers warn, whereas an absent key or
// a section that is not an object keeps the default silently.
const nlohmann::json* Find(const nlohmann::json& tree, const char* section, const char* key) {
    if (!tree.is_object()) return nullptr;
    auto s = tree.find(section);
    if (s == tree.end() || !s->is_object()) return nullptr;
    auto k = s->find(key);
    return k == s->end() ? nullptr : &*k;
}

void Warn(const char* section, const char* key) {
    EngineLog::Write(LogSeverity::Warning,
                     std::string("[DevServer] settings ") + section + "." + key + " has the wrong type; default kept");
}

void ReadString(const nlohmann::json& tree, const char* section, const char* key, std::string& out) {
    const auto* v = Find(tree, section, key);
    if (v == nullptr) return;
    if (v->is_string()) {
        out = v->get<std::string>();
    } else {
        Warn(section, key);
    }
}

void ReadInt(const nlohmann::json& tree, const char* section, const char* key, int& out) {
    const auto* v = Find(tree, section, key);
    if (v == nullptr) return;
    // A number written with a fraction, even 600.0, is held as floating point and is refused here.
    if (v->is_number_integer()) {
        out = v->get<int>();
    } else {
        Warn(section, key);
    }
}

}  // namespace

DevServerConfig DevServerConfig::FromJson(const nlohmann::json& tree) {
    DevServerConfig c;
    ReadString(tree, "crypto", "aesKey", c.aesKey);
    ReadString(tree, "crypto", "aesIv", c.aesIv);
    ReadString(tree, "crypto", "signKey", c.signKey);
    ReadString(tree, "devserver", "operatorToken", c.operatorToken);
    ReadString(tree, "devserver", "defaultCountry", c.defaultCountry);
    ReadString(tree, "devserver", "configDir", c.configDir);
    ReadString(tree, "devserver", "dataDir", c.dataDir);
    ReadInt(tree, "devserver", "verifyCodeTtlSeconds", c.verifyCodeTtlSeconds);
    ReadInt(tree, "devserver", "verifyCodeMinIntervalSeconds", c.verifyCodeMinIntervalSeconds);
    ReadString(tree, "devserver", "fixedVerifyCode", c.fixedVerifyCode);
    ReadInt(tree, "devserver", "timestampWindowSeconds", c.timestampWindowSeconds);
    ReadInt(tree, "devserver", "defaultAdTimes", c.defaultAdTimes);
    if (const auto* lot = Find(tree, "devserver", "energyPerChips")) {
        // The null fallback makes a missing half fail the integer test, so chips and energy are
        // taken together or not at all: with only chips given as 500, the pair stays at 200 and
        // 40.
        if (lot->is_object() && lot->value("chips", nlohmann::json()).is_number_integer() &&
            lot->value("energy", nlohmann::json()).is_number_integer()) {
            c.energyLotChips = (*lot)["chips"].get<int>();
            c.energyLotEnergy = (*lot)["energy"].get<int>();
        } else {
            Warn("devserver", "energyPerChips");
        }
    }
    if (const auto* map = Find(tree, "devserver", "countryByAddress")) {
        if (map->is_object()) {
            for (const auto& [address, country] : map->items()) {
                if (country.is_string()) c.countryByAddress[address] = country.get<std::string>();
            }
        } else {
            Warn("devserver", "countryByAddress");
        }
    }
    if (const auto* worth = Find(tree, "devserver", "offerwallWorthPerToken")) {
        if (worth->is_number()) {
            c.offerwallWorthPerToken = worth->get<double>();
        } else {
            Warn("devserver", "offerwallWorthPerToken");
        }
    }
    // DevServer::Start appends the file name directly, so "data" must become "data/" to give
    // "data/devserver.sqlite". An empty folder stays empty because Start then picks the built-in
    // location.
    if (!c.configDir.empty() && c.configDir.back() != '/') c.configDir += '/';
    if (!c.dataDir.empty() && c.dataDir.back() != '/') c.dataDir += '/';
    return c;
}

std::string DevServerConfig::Validate() const {
    // An AES block vector is 16 bytes and a 16-byte key means AES-128; size() counts bytes, so a
    // non-ASCII character counts more than once.
    if (aesKey.size() != 16) return "crypto.aesKey must be 16 characters";
    if (aesIv.size() != 16) return "crypto.aesIv must be 16 characters";
    if (signKey.empty()) return "crypto.signKey is missing";
    if (energyLotChips <= 0 || energyLotEnergy <= 0) return "devserver.energyPerChips must be positive";
    if (verifyCodeTtlSeconds <= 0) return "devserver.verifyCodeTtlSeconds must be positive";
    if (verifyCodeMinIntervalSeconds < 0) return "devserver.verifyCodeMinIntervalSeconds must not be negative";
    if (timestampWindowSeconds < 0) return "devserver.timestampWindowSeconds must not be negative";
    if (!IsVerifyCodeShape(fixedVerifyCode) && !fixedVerifyCode.empty())
        return "devserver.fixedVerifyCode must be empty or six digits";
    return {};
}

}  // namespace tumbla
