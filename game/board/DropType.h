#pragma once
// Item kinds of the board: every concrete thing that can lie on the table
// (DropType, stored in snapshots by number), the families they belong to
// (ItemType) and the pair that names one kind inside a family.

#include <cstdint>

namespace tumbla {

// The numbers are stored in board snapshots: never renumber.
enum DropType : int32_t {
    TOKEN0 = 0, TOKEN1, TOKEN2, TOKEN3, TOKEN4, TOKEN5, TOKEN6,
    COIN0 = 7, COIN1, COIN2, COIN3, COIN4, COIN5, COIN6,
    Fruit0 = 14,   // Fruit0 ... Fruit37 are 14 ... 51
    Fruit37 = 51,
    AmozonCard = 52,
    DropTypeMAX = 53,  // end marker
};

enum class ItemType : int32_t { Token = 0, Coin = 1, AmazonCard = 2, Fruit = 3, Tower = 4 };

struct ItemTypeIndex {
    ItemType itemType = ItemType::Token;
    int32_t index = 0;
    bool operator==(const ItemTypeIndex&) const = default;
};

struct DropTypeExtension {
    // Family and index of a kind; anything outside 0-52 is (Token, 0).
    static constexpr ItemTypeIndex ToItemType(int32_t dropType) {
        if (dropType >= TOKEN0 && dropType <= TOKEN6) return {ItemType::Token, dropType};
        if (dropType >= COIN0 && dropType <= COIN6) return {ItemType::Coin, dropType - COIN0};
        if (dropType >= Fruit0 && dropType <= Fruit37) return {ItemType::Fruit, dropType - Fruit0};
        if (dropType == AmozonCard) return {ItemType::AmazonCard, 0};
        return {ItemType::Token, 0};
    }
    static constexpr bool IsToken(int32_t d) { return d >= TOKEN0 && d <= TOKEN6; }
    static constexpr bool IsCoin(int32_t d) { return d >= COIN0 && d <= COIN6; }
    static constexpr bool IsFruit(int32_t d) { return d >= Fruit0 && d <= Fruit37; }
};

}  // namespace tumbla
