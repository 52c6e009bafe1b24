#pragma once
// The last app version seen on this device. Stored under Attr::VersionInfo.

#include <cstdint>
#include <string>

namespace tumbla {

struct VersionInfo {
    std::string versionName = "0.0.0";
    int32_t versionCode = 0;

    bool operator==(const VersionInfo&) const = default;

    // Called once at start-up (after the store is open) with the build's
    // version; runs OnVersionChange when either part differs from the stored one.
    void Refresh(const std::string& newVersionName, int32_t newVersionCode);

    // Players upgrading from before 1.0.4 who hold tokens lose the fly-buff
    // offer; then the new version is stored. Reads and writes UserData.
    void OnVersionChange(const std::string& oldVersionName, int32_t oldVersionCode,
                         const std::string& newVersionName, int32_t newVersionCode);

    // -1, 0 or 1. Dotted parts compared as integers over the longer length;
    // a part that is not a number, or missing, counts as 0.
    static int VersionCompare(const std::string& version1, const std::string& version2);

    // The integer value of `str`, 0 when it is not one.
    static int32_t coverStringToInt(const std::string& str);
};

}  // namespace tumbla
