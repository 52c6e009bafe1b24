#pragma once
// The envelope of every server answer: `code` (0 = success, see
// CashServerErrorCode), `message` and the result record `data`. Local
// answers leave `message` absent unless an operation says otherwise, and an
// answer without a result leaves `data` absent.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "game/net/JsonFields.h"

namespace tumbla {

template <class T>
struct ResponseData {
    int32_t code = 0;
    std::optional<std::string> message;
    std::optional<T> data;

    bool IsSuccess() const { return code == 0; }

    static ResponseData Success(T value) {
        ResponseData r;
        r.data = std::move(value);
        return r;
    }
    static ResponseData Failure(int32_t code, std::optional<std::string> message = std::nullopt) {
        ResponseData r;
        r.code = code;
        r.message = std::move(message);
        return r;
    }
};

template <class T, class V>
void Fields(ResponseData<T>& r, V& v) {
    v("code", r.code);
    v("message", r.message);
    v("data", r.data);
}

// The completion every server operation takes.
template <class T>
using ServerAction = std::function<void(const ResponseData<T>&)>;

// The envelope as one line of JSON text.
template <class T>
std::string ToJsonText(const ResponseData<T>& r) {
    return json_fields::ToJson(r).dump();
}

}  // namespace tumbla
