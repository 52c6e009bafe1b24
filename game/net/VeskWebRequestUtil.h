#pragma once
// Plain GET requests: remote JSON configuration files and pictures.
//
// Success means no transport error, HTTP status 200 and a non-empty body.
// Completions run on the main thread from WebRequestHost::Poll(), one frame
// after the transfer ended, never inside the call.
//
// Pictures are cached by URL for the life of the process: the first
// successful download of a URL is kept and every later GetImage of that URL
// answers at once from the cache.
//
// Main thread only.

#include <functional>
#include <map>
#include <string>

#include "engine/base/Image.h"
#include "engine/settings/Settings.h"
#include "game/net/JsonFields.h"

namespace tumbla {

class VeskWebRequestUtil {
public:
    // (isSuccess, body); the body is "" on failure.
    using TextCompletion = std::function<void(bool isSuccess, const std::string& text)>;
    using ImageCompletion = std::function<void(bool isSuccess, ImagePtr texture)>;

    // GET `url`; `timeout` in seconds applies only when above 0.
    static void Get(const std::string& url, TextCompletion onCompletion, int timeout = -1);

    // GET `url` and read the body as a JSON record `T`; (false, T{}) when
    // the request fails or the body is not such a record.
    template <class T>
    static void Get(const std::string& url, std::function<void(bool isSuccess, const T& record)> onCompletion,
                    int timeout = -1) {
        Get(
            url,
            [url, onCompletion = std::move(onCompletion)](bool isSuccess, const std::string& text) {
                T record{};
                bool ok = false;
                if (isSuccess) ok = ParseRecord(url, text, [&](const json_fields::Json& tree, std::string* error) {
                    return json_fields::FromJson(tree, record, error);
                });
                if (!ok) record = T{};
                if (onCompletion) onCompletion(ok, record);
            },
            timeout);
    }

    // Downloads a picture. An empty URL answers (false, nullptr) at once; a
    // cached URL answers (true, cached) at once. Otherwise: without a
    // transport error (true, picture) whatever the status (the picture is
    // null when the bytes are none), with one (false, nullptr).
    static void GetImage(const std::string& url, ImageCompletion onCompletion);

    // The picture cache: URL -> first downloaded picture.
    static const std::map<std::string, ImagePtr>& textureDic();

    static void ResetForTests();

private:
    using RecordReader = std::function<bool(const json_fields::Json& tree, std::string* error)>;
    // Parses `text` (with a depth limit) and hands the tree to `read`; logs
    // and answers false when either step fails.
    static bool ParseRecord(const std::string& url, const std::string& text, const RecordReader& read);
};

}  // namespace tumbla
