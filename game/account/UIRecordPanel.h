#pragma once
// The cash-out history: one row per request as the maker backend lists
// them (its order kept), or the empty note when there are none or the
// request failed. An answer that comes after the panel has closed is
// ignored.
//
// Layout: "closeBtn", "hintText", the list container "content" and, inside
// it, the inactive row template "itemTemplate" (a RecordItem).

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/net/ServerRecords.h"

namespace tumbla {

class RecordItem : public Component {
public:
    // "Failed(account incorrect)" for 4, "Succeed" for 3, else "Pending".
    static std::string StatusText(int32_t status);
    // "$" and the integer part of the payout.
    static std::string CashText(const std::string& out_amount);

    void SetRecord(const Record& value);
    Record record;
};

class UIRecordPanel : public Component {
public:
    void Awake() override;
    // Fills the list from an answer.
    void ShowRecords(const RecordResult& result);
    int32_t RowCount() const { return rows; }

private:
    int32_t rows = 0;
};

}  // namespace tumbla
