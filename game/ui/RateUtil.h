#pragma once
// Rating the game: the store page and the feedback form.
//
// RateGame opens the store page: the setting "app.storeUrl" followed by the
// application identifier ("app.bundleId"). A store link of the phone's kind
// opens nothing on a desktop, so the setting is a web address.
//
// Feedback posts the form "rate" (decimal), "content" and "clientInfo" (JSON
// {"packageName", "version"}) to the rating endpoint ("backend.ratingUrl")
// and does not wait for the answer (a failure is logged).

#include <cstdint>
#include <string>

namespace tumbla {

class RateUtil {
public:
    // The page RateGame opens.
    static std::string StoreUrl();
    // False (logged) when the opener could not start it.
    static bool RateGame();
    static void Feedback(int32_t star, const std::string& content);
};

}  // namespace tumbla
