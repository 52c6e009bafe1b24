#pragma once
// Opening the player's mail program on a prepared message.
//
// The message goes out as a mailto: URI handed to an opener (the platform's
// URL service installs one at start; tests install a fake). Address,
// subject and body are percent-encoded as URI components, so text typed by
// the player cannot add header fields or break out of the URI.

#include <functional>
#include <string>
#include <string_view>

namespace tumbla {

class EmailUtil {
public:
    // Receives the finished URI; true when the platform accepted it.
    using Opener = std::function<bool(const std::string& uri)>;

    // Builds the URI (every "\n" in the body becomes "</br>") and opens it.
    // False (with a warning) when no opener is installed or it refuses.
    static bool Send(std::string_view toEmail, std::string_view subject, std::string_view body);
    static std::string BuildUri(std::string_view toEmail, std::string_view subject, std::string_view body);

    // Returns the previous opener. An empty opener removes it.
    static Opener SetOpener(Opener opener);
    static void ResetForTests();

private:
    static Opener& CurrentOpener();
};

}  // namespace tumbla
