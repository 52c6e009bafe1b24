#pragma once
// The contact button: a tap opens the player's mail program on a message to
// the support address (setting "support.email") with the subject
//   "[<product>] [Android]"
// and the body
//   "[<product> <version>] [<device model>] [<operating system>]"
// followed by " [<advertising id>]" when the account holds one. The
// operating system is the system description up to its first "/", trimmed,
// with "Android OS" read as "Android". The product name is the setting
// "app.productName". The mail goes through EmailUtil (the platform's
// MailOpenerDoor).

#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace tumbla {

class ContactUsButton : public Component {
public:
    void Awake() override;
    // Builds the message and opens it; false (logged) when nothing opened.
    static bool Send();

    static std::string Subject(std::string_view product);
    static std::string Body(std::string_view product, std::string_view version, std::string_view model,
                            std::string_view systemDescription, std::string_view advertisingId);
    static std::string OsText(std::string_view systemDescription);
};

}  // namespace tumbla
