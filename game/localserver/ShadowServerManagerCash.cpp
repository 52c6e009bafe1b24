// The operations the local server asks the maker backend for, and the
// remote-only ones it leaves alone.
#include <string>

#include "engine/settings/Settings.h"
#include "game/foundation/Log.h"
#include "game/net/CashServerErrorCode.h"
#include "game/net/ServerBackends.h"
#include "game/localserver/ServerUtils.h"
#include "game/localserver/ShadowServerData.h"
#include "game/localserver/ShadowServerManager.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "ShadowServer";

// Parses a backend answer text into `out`; false when it is no such record.
template <class T>
bool ParseAnswer(const std::string& text, T& out, std::string* error) {
    // Fails either when the text cannot be read as JSON or when the tree does not fit the record;
    // the step that failed describes the reason in `error`.
    const auto tree = ParseJsonLimited(text, error);
    if (!tree) return false;
    return json_fields::FromJson(*tree, out, error);
}

}  // namespace

void ShadowServerManager::SendVerifyCode(const std::string& phone, const std::string& zoneCode,
                                         ServerAction<std::string> action) {
    // The answer comes in a later frame, after this call has returned, so the completion is
    // captured by value.
    ServerBackends::Maker().SendVerify(phone, zoneCode, [action](bool ok, const std::string& text) {
        TarnBean bean;
        std::string error;
        // The text is parsed only when the request succeeded; otherwise it describes the failure.
        // Acceptance also needs status 1. A failed request, an unreadable answer and a refusal all
        // reach the caller as C_1, and the text goes to the log alone.
        const bool accepted = ok && ParseAnswer(text, bean, &error) && bean.status == 1;
        if (!accepted) Log::W(kTag, "[SendVerifyCode] not accepted: {0}", ok ? text : "request failed: " + text);
        ResponseData<std::string> r;
        r.code = accepted ? CashServerErrorCode::C_0 : CashServerErrorCode::C_1;
        if (action) action(r);
    });
}

void ShadowServerManager::CashApply(int32_t cash_config_id, const std::string& phone, const std::string& email,
                                    const std::string& /*name*/, const std::string& code,
                                    const std::string& /*zoneCode*/, ServerAction<BalanceResult> action) {
    // Read when the request is made, so a zone changed while the answer is pending does not affect
    // it.
    const std::string zone = std::to_string(UserData::AccountInfo()->withDrawInfo.zoneIndex);
    ServerBackends::Maker().CashApply(
        phone, code, zone, std::to_string(cash_config_id), email,
        [action, cash_config_id](bool ok, const std::string& text) {
            ResponseData<BalanceResult> r;
            if (!ok) {
                Log::W(kTag, "[CashApply] request failed: {0}", text);
                // C_1 means that the request itself failed, with its text as the message. An
                // answer that arrived but was refused or unreadable gives C_70202 with the
                // record's info, so the game can tell the two apart.
                r = ResponseData<BalanceResult>::Failure(CashServerErrorCode::C_1, text);
            } else {
                TarnBean bean;
                std::string error;
                if (ParseAnswer(text, bean, &error) && bean.status == 1) {
                    // Runs before balance() is read, so that whatever it changes in the store is
                    // already in the answer.
                    ShadowServer::ServerUtils::CashApplySuccess(cash_config_id);
                    BalanceResult b;
                    b.balance = ShadowServerData::balance();
                    r = ResponseData<BalanceResult>::Success(std::move(b));
                } else {
                    Log::W(kTag, "[CashApply] refused: {0}", text);
                    r = ResponseData<BalanceResult>::Failure(CashServerErrorCode::C_70202, bean.info);
                }
            }
            if (action) action(r);
        });
}

void ShadowServerManager::CashRuleList(ServerAction<CashOutRules> action) {
    ServerBackends::Maker().CashType([action](bool ok, const std::string& text) {
        // Without a completion nobody can use the rules, so the answer is not even parsed.
        if (!action) return;
        CashOutRuleBean bean;
        std::string error;
        CashOutRules rules;
        // The caller gets a success from either source and cannot tell which rules it received. An
        // accepted answer with an empty list is passed on as it is; the built-in rules do not
        // replace it.
        if (ok && ParseAnswer(text, bean, &error) && bean.status == 1) {
            rules.items = std::move(bean.data);
        } else {
            Log::W(kTag, "[CashRuleList] using the built-in rules: {0}", ok ? text : "request failed: " + text);
            rules.items = DefaultCashRules();
        }
        action(ResponseData<CashOutRules>::Success(std::move(rules)));
    });
}

// The completion receives a plain record without an error code. A failed request gives a default
// record and no log line here, so to the caller it looks the same as an unreadable answer.
void ShadowServerManager::GetApplyHistory(std::function<void(const RecordResult&)> action) {
    ServerBackends::Maker().CashHistory([action](bool ok, const std::string& text) {
        RecordResult result;
        if (ok) {
            std::string error;
            if (!ParseAnswer(text, result, &error)) {
                // Starts again from a default record, so nothing a failed parse may have written
                // reaches the caller.
                result = RecordResult{};
                // The crash reporter belongs to the services layer; the log line carries the text.
                Log::E(kTag, "[GetApplyHistory]: {0} ({1})", text, error);
            }
        }
        if (action) action(result);
    });
}

// The completion is discarded here and below, so a caller must not hold up its flow waiting for
// one of these answers.
void ShadowServerManager::SaveProgress(const std::string&, ServerAction<std::string>) {}
void ShadowServerManager::BindOneSignal(const std::string&, ServerAction<std::string>) {}
void ShadowServerManager::ChooseFacebookOldRecord(const FBUserInfo&, const UserInfoRecord&, ServerAction<OldRecord>) {}
void ShadowServerManager::SendUserComment(int32_t, const std::string&, int32_t, ServerAction<std::string>) {}
// Not the request behind GetApplyHistory, which asks the maker backend and does answer.
void ShadowServerManager::CashHistory(int32_t, int32_t, ServerAction<CashApplyHistorys>) {}
void ShadowServerManager::CoverAccount(const std::string&, const std::string&, ServerAction<OldRecord>) {}

}  // namespace tumbla
