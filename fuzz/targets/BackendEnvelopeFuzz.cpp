// A backend answer as the game reads it: the envelope, then its "data" as
// one of the response records (the first byte picks which); also the same
// text as a maker answer (the record without an envelope) and as a worth.
// A record that reads must write and read back to the same JSON, and an
// envelope written the way the local server writes it must read back the
// same.

#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "game/net/CashServerHelper.h"
#include "game/net/TarnAnalytics.h"
#include "support/BackendRecords.h"
#include "support/FuzzSupport.h"

using namespace tumbla;

namespace {

using Records = fuzz::BackendRecords;

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

template <class T>
void Check(const std::string& text, bool isSuccess) {
    // The maker backend's answers are read whole as the record, without the envelope.
    std::string whole;
    if (const auto tree = ParseJsonLimited(text, &whole)) {
        T record{};
        (void)json_fields::FromJson(*tree, record, &whole);
    }
    const ResponseData<T> r = CashServerHelper::ParseEnvelope<T>("http://127.0.0.1/fuzz", isSuccess, text);
    if (!r.data) return;
    const std::string once = json_fields::ToJson(*r.data).dump();
    T back{};
    std::string error;
    if (!json_fields::FromJson(nlohmann::json::parse(once), back, &error)) Fail("a record did not read back", error);
    if (json_fields::ToJson(back).dump() != once) Fail("a record changed on a round trip", once);
    const std::string envelope = ToJsonText(r);
    const ResponseData<T> again = CashServerHelper::ParseEnvelope<T>("http://127.0.0.1/fuzz", true, envelope);
    if (ToJsonText(again) != envelope) Fail("an envelope changed on a round trip", envelope);
}

template <size_t... I>
void Dispatch(size_t which, const std::string& text, bool isSuccess, std::index_sequence<I...>) {
    ((which == I ? Check<std::tuple_element_t<I, Records>>(text, isSuccess) : void()), ...);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    constexpr size_t kCount = std::tuple_size_v<Records>;
    const size_t which = data[0] % kCount;
    const bool isSuccess = data[0] < 250;  // a few inputs as failed transfers
    const std::string text(fuzz::AsView(data + 1, size - 1));
    (void)CashServerHelper::EnvelopeCode(text);
    // The worth the maker backend reports, as decimal text.
    (void)TarnAnalytics::PriceToWorth(text.substr(0, 64));
    Dispatch(which, text, isSuccess, std::make_index_sequence<kCount>{});
    return 0;
}
