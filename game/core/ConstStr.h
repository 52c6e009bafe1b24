#pragma once
// Build flags and the worth tables shared by the board, the economy and the
// local server. A worth's position in TokenWorth is its tier and its slot in
// the energy array.

#include <array>
#include <cstdint>
#include <optional>

#include <glm/vec2.hpp>

namespace tumbla {

struct ConstStr {
    static constexpr bool isIOS = false;
    static constexpr bool isDebug = false;
    static constexpr bool isEditor = false;
    static constexpr bool isAndroid = true;

    static constexpr std::array<int32_t, 5> TokenWorth{1, 5, 25, 100, 500};
    static constexpr std::array<int32_t, 5> CoinWorth{1, 2, 5, 10, 20};

    // Reference UI canvas, width x height in UI units.
    static constexpr glm::vec2 UI_SIZE{750.0f, 1334.0f};

    // Stage of the day/night cycle; the numbers are stored.
    enum GameStage : int32_t {
        Rouletee_LightOff = 0,
        Rouletee_Collect1 = 1,
        Rouletee_Collect2 = 2,
        Slots_UnExpire = 3,
        Slots_Expire = 4,
        MAX = 5,  // end marker
    };

    // Tier of a token worth, nothing for a worth that is not in the table.
    static constexpr std::optional<int32_t> TokenTierOf(int32_t worth) {
        for (size_t i = 0; i < TokenWorth.size(); ++i) {
            if (TokenWorth[i] == worth) return static_cast<int32_t>(i);
        }
        return std::nullopt;
    }
};

}  // namespace tumbla
