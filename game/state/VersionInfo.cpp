/*
 * Detects a changed app version and runs the upgrade step for it. Refresh passes the stored and
 * the new pair to OnVersionChange, which judges the old name with VersionCompare and then stores
 * the new one. Names are split at dots and compared part by part as numbers.
 */
#include "game/state/VersionInfo.h"

#include <charconv>
#include <vector>

#include "game/foundation/Log.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

std::vector<std::string> SplitDots(const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = s.find('.', start);
        parts.push_back(s.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

}  // namespace

int32_t VersionInfo::coverStringToInt(const std::string& str) {
    int32_t value = 0;
    const char* first = str.data();
    const char* last = str.data() + str.size();
    // std::from_chars accepts a minus but no leading plus, so the plus is skipped by hand.
    if (first != last && *first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // Text left over ("4b"), an empty part or a value beyond int32_t gives 0.
    if (ec != std::errc{} || ptr != last || first == last) return 0;
    return value;
}

int VersionInfo::VersionCompare(const std::string& version1, const std::string& version2) {
    if (version1 == version2) return 0;
    const auto a = SplitDots(version1);
    const auto b = SplitDots(version2);
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // "1.0.10" is above "1.0.4" since 10 > 4, though it sorts lower as text; "1.0" equals
        // "1.0.0".
        const int32_t x = i < a.size() ? coverStringToInt(a[i]) : 0;
        const int32_t y = i < b.size() ? coverStringToInt(b[i]) : 0;
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

void VersionInfo::Refresh(const std::string& newVersionName, int32_t newVersionCode) {
    if (newVersionName != versionName || newVersionCode != versionCode) {
        OnVersionChange(versionName, versionCode, newVersionName, newVersionCode);
    }
}

void VersionInfo::OnVersionChange(const std::string& oldVersionName, int32_t /*oldVersionCode*/,
                                  const std::string& newVersionName, int32_t newVersionCode) {
    Log::I("VersionInfo", "lastVersion: {0}, currentVersion: {1}", oldVersionName, newVersionName);
    if (VersionCompare(oldVersionName, "1.0.4") < 0 && UserData::Token() > 0) {
        UserData::CounterInfo()->enableFlyBuff = false;
        Log::I("VersionInfo", "{0}", "1.0.4之前老版本升级上来的用户，不启动FlyBuff功能");
    }
    // Through Refresh, oldVersionName refers to this very member, so the assignment changes it
    // too: read the old name above this line.
    versionName = newVersionName;
    versionCode = newVersionCode;
}

}  // namespace tumbla
