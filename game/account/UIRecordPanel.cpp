/*
 * Fills a cash-out history list once, when its panel wakes. Awake asks for the history and the
 * answer comes back through a component handle to ShowRecords, which clones the row template for
 * each record and lets RecordItem write the texts. The texts of the rows made are then handed to
 * CashOutState, built with the same static helpers, so the note and the visible list agree.
 */
#include "game/account/UIRecordPanel.h"

#include "engine/core/Transform.h"
#include "game/account/AccountPanelParts.h"
#include "game/account/CashLines.h"
#include "game/account/CashOutState.h"
#include "game/core/UI.h"
#include "game/foundation/UtilUi.h"
#include "game/localserver/ShadowServerManager.h"

namespace tumbla {

std::string RecordItem::StatusText(int32_t status) {
    if (status == 4) return "Failed(account incorrect)";
    if (status == 3) return "Succeed";
    return "Pending";
}

std::string RecordItem::CashText(const std::string& out_amount) {
    return "$" + std::to_string(CashLines::IntegerPart(out_amount));
}

void RecordItem::SetRecord(const Record& value) {
    record = value;
    GameObject& row = Owner();
    SetPanelText(row, "emailText", record.payment_email);
    SetPanelText(row, "timeText", record.created_at);
    SetPanelText(row, "cashText", CashText(record.out_amount));
    SetPanelText(row, "statusText", StatusText(record.status));
}

void UIRecordPanel::Awake() {
    BindButton(Owner(), "closeBtn", [] { AccountPanels::Close(UI::UIRECORDPANEL); });
    // Hidden until an answer arrives, so the empty note does not show while the request is still
    // running.
    AccountPanels::SetActive(Owner(), "hintText", false);
    auto self = ComponentRef<UIRecordPanel>::From(this);
    ShadowServerManager::GetApplyHistory([self](const RecordResult& result) {
        if (UIRecordPanel* p = self.Get()) p->ShowRecords(result);
    });
}

void UIRecordPanel::ShowRecords(const RecordResult& result) {
    GameObject& panel = Owner();
    GameObject* content = FindInPanel(panel, "content");
    GameObject* item = FindInPanel(panel, "itemTemplate");
    std::vector<CashHistoryRow> shown;
    if (content && item) {
        for (const Record& r : result.data) {
            GameObject* row = Util::NewUIGameObj(item, &content->transform);
            if (!row) continue;
            // The count is kept across calls and earlier rows stay in place, so another answer
            // appends: after three rows the next one is named "record3".
            row->name = "record" + std::to_string(rows);
            if (auto* recordItem = row->GetComponent<RecordItem>()) recordItem->SetRecord(r);
            row->SetActive(true);
            ++rows;
            shown.push_back({r.payment_email, r.created_at, RecordItem::CashText(r.out_amount),
                             RecordItem::StatusText(r.status)});
        }
    }
    // Depends on the answer alone, not on the rows made, so records that could not be shown for
    // want of a template do not bring up the empty note.
    AccountPanels::SetActive(panel, "hintText", result.data.empty());
    CashOutState::NoteHistory(std::move(shown));
}

}  // namespace tumbla
