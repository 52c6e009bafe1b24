#pragma once
// Opening the player's mail program on a prepared message.
//
// The message goes out as a mailto: URI handed to the MailOpenerDoor (the
// platform's URL service installs it at start; tests install a fake). Address,
// subject and body are percent-encoded as URI components, so text typed by
// the player cannot add header fields or break out of the URI.

#include <string>
#include <string_view>

#include "engine/base/Door.h"

namespace tumbla {

// The platform's URL service.
class MailOpenerDoor : public Door<MailOpenerDoor> {
public:
    // EmailUtil::Send hands it the finished URI; true when the platform accepted it.
    virtual bool Open(const std::string& /*uri*/) { return false; }
};

class EmailUtil {
public:
    // Builds the URI (every "\n" in the body becomes "</br>") and opens it.
    // False (with a warning) when no opener is installed or it refuses.
    static bool Send(std::string_view toEmail, std::string_view subject, std::string_view body);
    static std::string BuildUri(std::string_view toEmail, std::string_view subject, std::string_view body);

    // Removes the installed opener (tests).
    static void ResetForTests();
};

}  // namespace tumbla
