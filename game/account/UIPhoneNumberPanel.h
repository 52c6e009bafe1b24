#pragma once
// The phone step of the cash-out wizard: the phone number with its calling
// code ("+1|"), the send button that asks for a verification code and then
// counts down 60 s before another may be asked for, and the code field
// that the wizard's confirm button submits with the cash-out request.
//
// The wait lives with the panel: it stops when the wizard closes.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace tumbla {

class InputField;
class UiImage;
class UiText;

class UIPhoneNumberPanel : public Component {
public:
    static constexpr int32_t COUNTDOWN = 60;

    void Awake() override;
    void OnDestroy() override;

    void SetType(int32_t value) { type = value; }
    // The send button.
    void SendCode();
    // The wizard's confirm button on this step: the cash-out request.
    void ConfirmVerifyCode();

    int32_t type = 0;  // the cash rule's num
    bool isSend = false;
    bool isSubmiting = false;
    int32_t countDown = 0;

    InputField* inputPhoneNumber = nullptr;
    InputField* inputVerify = nullptr;
    UiImage* imgSend = nullptr;
    UiText* textSend = nullptr;
    UiText* textZone = nullptr;

private:
    void StartWait();
    void Tick();
    void EndWait();
    std::string TimerKey() const;
};

}  // namespace tumbla
