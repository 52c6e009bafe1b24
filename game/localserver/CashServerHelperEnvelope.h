/*
 * Turns a remote answer into a ResponseData in two stages. The code and message are read first and
 * with lenient rules; the payload is parsed into T after that, and just for code 0. A payload that
 * fails to parse therefore still leaves the caller a code and message to act on, with data absent.
 */
#pragma once
// CashServerHelper::ParseEnvelope (a template, so it lives in a header).
// Included by CashServerHelper.h only.

#include <charconv>

#include "engine/settings/Settings.h"
#include "game/foundation/Log.h"

namespace tumbla {

template <class T>
ResponseData<T> CashServerHelper::ParseEnvelope(bool isSuccess, const std::string& text, const std::string& path) {
    if (!isSuccess || text.empty()) return ResponseData<T>::Failure(-1, text);
    std::string error;
    const auto tree = ParseJsonLimited(text, &error);
    if (!tree || !tree->is_object()) {
        Log::E("CashServerHelper", "DeserializeJsonError 2: {0}, {1}, {2}", path, text, error);
        return ResponseData<T>::Failure(-1, text);
    }
    ResponseData<T> r;
    // Starting from -1 keeps an answer without a "code" from passing as success. Text must be a
    // number to its last character: "12" gives 12, while "12x" leaves -1.
    r.code = -1;
    if (auto it = tree->find("code"); it != tree->end()) {
        if (it->is_string()) {  // the text form of a number is accepted too
            const std::string s = it->template get<std::string>();
            int32_t v = 0;
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
            if (ec == std::errc() && end == s.data() + s.size()) r.code = v;
        } else {
            json_fields::Reader::ReadValue(*it, r.code, "$.code", &error);
        }
    }
    r.message = std::string();
    if (auto it = tree->find("message"); it != tree->end() && !it->is_null()) {
        r.message = it->is_string() ? it->template get<std::string>() : it->dump();
    }
    auto data = tree->find("data");
    if (r.code != 0 || data == tree->end() || data->is_null()) return r;
    // An empty string counts as no payload, so data stays absent even when T is std::string.
    if (data->is_string() && data->template get<std::string>().empty()) return r;
    T value{};
    if constexpr (std::is_same_v<T, std::string>) {
        value = data->is_string() ? data->template get<std::string>() : data->dump();
    } else if (!json_fields::FromJson(*data, value, &error)) {
        Log::E("CashServerHelper", "DeserializeJsonError 1: {0}, {1}, {2}", path, data->dump(), error);
        return r;
    }
    r.data = std::move(value);
    return r;
}

}  // namespace tumbla
