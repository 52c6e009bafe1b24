#pragma once
// The e-mail step of the cash-out wizard: the payout address typed twice.
// The confirm button's image turns red while both fields hold text (checked
// every 30th frame). Confirm stores the address as typed and moves the
// wizard to the phone step when the two fields match and the address
// (without surrounding blanks) is an e-mail address; otherwise a toast.

#include <cstdint>

#include "engine/core/Component.h"

namespace tumbla {

class InputField;
class UiImage;

class UICashOutPanel : public Component {
public:
    static constexpr int32_t kImageCheckFrames = 30;

    void Awake() override;
    void Update() override;

    void Confirm();
    // Both fields hold exactly the same text.
    bool CheckEmail() const;

    InputField* inputEmail = nullptr;
    InputField* inputConfirm = nullptr;

private:
    UiImage* ConfirmImage() const;
    int32_t frames = 0;
};

}  // namespace tumbla
