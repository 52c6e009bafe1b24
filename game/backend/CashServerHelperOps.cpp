// The remote operations: each writes its own body, fields in the order the
// backend documents, and posts it under URL().

#include "game/backend/CashServerHelper.h"

namespace tumbla::backend {
namespace {

using Body = nlohmann::ordered_json;

// T is deduced from the action, so the callback type in each operation's signature decides what
// the answer is read as. Body is an ordered JSON object: the order of the assignments is the order
// of the fields sent.
template <class T>
void Send(const char* path, const Body& body, ServerAction<T> action) {
    CashServerHelper::Post<T>(CashServerHelper::URL() + path, body, std::move(action));
}

}  // namespace

void CashServerHelper::SaveProgress(const std::string& progress, ServerAction<std::string> action) {
    Body body = Body::object();
    // The progress travels as one JSON string, not as nested JSON, so any quotes inside it are
    // escaped.
    body["progress"] = progress;
    Send("/v1/user/progress/save", body, std::move(action));
}

void CashServerHelper::BindOneSignal(const std::string& user_id, ServerAction<std::string> action) {
    Body body = Body::object();
    // The parameter is called user_id, but it is sent as push_id.
    body["push_id"] = user_id;
    Send("/v1/user/push/bind", body, std::move(action));
}

void CashServerHelper::ChooseFacebookOldRecord(const FBUserInfo& userInfo, const UserInfoRecord& record,
                                               ServerAction<OldRecord> action) {
    Body body = Body::object();
    // A missing id is sent as an empty string, so the field is present either way.
    body["business_id"] = userInfo.id.value_or("");
    body["user_id"] = record.user_id;  // a JSON number here
    Send("/v1/user/facebook/chooseold", body, std::move(action));
}

void CashServerHelper::CoverAccount(const std::string& business_id, const std::string& user_id,
                                    ServerAction<OldRecord> action) {
    Body body = Body::object();
    body["business_id"] = business_id;
    body["user_id"] = user_id;  // a JSON string here
    // Same path and field names as ChooseFacebookOldRecord, but the type of user_id differs: 42
    // there is "42" here. Merging the two would change one of the requests.
    Send("/v1/user/facebook/chooseold", body, std::move(action));
}

void CashServerHelper::SendUserComment(int32_t rate, const std::string& content, int32_t src_type,
                                       ServerAction<std::string> action) {
    Body body = Body::object();
    body["rate"] = rate;
    body["content"] = content;
    body["src_type"] = src_type;
    Send("/v1/review/add", body, std::move(action));
}

void CashServerHelper::CashHistory(int32_t page_index, int32_t page_size, ServerAction<CashApplyHistorys> action) {
    Body body = Body::object();
    // Both paging values are sent as given, with no range check here.
    body["page_index"] = page_index;
    body["page_size"] = page_size;
    Send("/v1/cash/history", body, std::move(action));
}

void CashServerHelper::BuyToken(int32_t chips, ServerAction<BuyTokenResult> action) {
    Body body = Body::object();
    body["chips"] = chips;
    Send("/v1/pusher/tokencoin/chip", body, std::move(action));
}

void CashServerHelper::BuyTools(int32_t chips, ServerAction<BuyToolsResult> action) {
    Body body = Body::object();
    body["chips"] = chips;
    // The body matches BuyToken's; only the path and the result type set the two purchases apart.
    Send("/v1/pusher/chip/consume", body, std::move(action));
}

}  // namespace tumbla::backend
