#pragma once
// Result codes of the server envelope. The local server produces only C_0
// (success), C_1 (-1: the request failed or the maker backend did not accept
// it) and C_70202 (the maker backend refused a cash-out; the verification
// panels read it as a wrong code). The others are the remote backend's.

#include <cstdint>

namespace tumbla {

struct CashServerErrorCode {
    static constexpr int32_t C_0 = 0;
    static constexpr int32_t C_1 = -1;
    static constexpr int32_t C_200 = 200;
    static constexpr int32_t C_500 = 500;
    static constexpr int32_t C_10101 = 10101;
    static constexpr int32_t C_10102 = 10102;
    static constexpr int32_t C_10103 = 10103;
    static constexpr int32_t C_10104 = 10104;
    static constexpr int32_t C_10201 = 10201;
    static constexpr int32_t C_10202 = 10202;
    static constexpr int32_t C_10203 = 10203;
    static constexpr int32_t C_10204 = 10204;
    static constexpr int32_t C_20101 = 20101;
    static constexpr int32_t C_30101 = 30101;
    static constexpr int32_t C_30102 = 30102;
    static constexpr int32_t C_30103 = 30103;
    static constexpr int32_t C_30201 = 30201;
    static constexpr int32_t C_30301 = 30301;
    static constexpr int32_t C_30401 = 30401;
    static constexpr int32_t C_30402 = 30402;
    static constexpr int32_t C_30403 = 30403;
    static constexpr int32_t C_30405 = 30405;
    static constexpr int32_t C_30406 = 30406;
    static constexpr int32_t C_30501 = 30501;
    static constexpr int32_t C_40101 = 40101;
    static constexpr int32_t C_40102 = 40102;
    static constexpr int32_t C_40201 = 40201;
    static constexpr int32_t C_40202 = 40202;
    static constexpr int32_t C_40203 = 40203;
    static constexpr int32_t C_40301 = 40301;
    static constexpr int32_t C_40302 = 40302;
    static constexpr int32_t C_40303 = 40303;
    static constexpr int32_t C_40401 = 40401;
    static constexpr int32_t C_40402 = 40402;
    static constexpr int32_t C_40403 = 40403;
    static constexpr int32_t C_40501 = 40501;
    static constexpr int32_t C_40502 = 40502;
    static constexpr int32_t C_40503 = 40503;
    static constexpr int32_t C_50101 = 50101;
    static constexpr int32_t C_50102 = 50102;
    static constexpr int32_t C_50103 = 50103;
    static constexpr int32_t C_50104 = 50104;
    static constexpr int32_t C_50105 = 50105;
    static constexpr int32_t C_50106 = 50106;
    static constexpr int32_t C_50201 = 50201;
    static constexpr int32_t C_50202 = 50202;
    static constexpr int32_t C_60101 = 60101;
    static constexpr int32_t C_60102 = 60102;
    static constexpr int32_t C_70101 = 70101;
    static constexpr int32_t C_70201 = 70201;
    static constexpr int32_t C_70202 = 70202;
    static constexpr int32_t C_80101 = 80101;
};

}  // namespace tumbla
