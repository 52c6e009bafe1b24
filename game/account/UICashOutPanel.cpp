/*
 * Runs the step where the player types a payout address twice, and hands over to the wizard's
 * phone step once it is accepted. The two fields belong to this component, but the confirm button
 * lives on the wizard above it, so Update has to look it up to recolour it, and the wizard calls
 * Confirm when it is pressed.
 */
#include "game/account/UICashOutPanel.h"

#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "game/account/AccountPanelParts.h"
#include "game/account/UICashPanel.h"
#include "game/foundation/NumFormatUtil.h"
#include "game/state/UserData.h"

namespace tumbla {

void UICashOutPanel::Awake() {
    inputEmail = AccountPanels::Find<InputField>(Owner(), "inputEmail");
    inputConfirm = AccountPanels::Find<InputField>(Owner(), "inputConfirm");
    // Just the first field is prefilled with the stored address; the second starts from its own
    // content, so the player still confirms it.
    if (inputEmail) inputEmail->SetText(UserData::AccountInfo()->withDrawInfo.paypal);
}

UiImage* UICashOutPanel::ConfirmImage() const {
    // The confirm button is the wizard's, beside this step.
    for (Transform* t = Owner().transform.Parent(); t; t = t->Parent()) {
        if (t->Owner().GetComponent<UICashPanel>()) return AccountPanels::Find<UiImage>(t->Owner(), "btnConfirm");
    }
    return nullptr;
}

void UICashOutPanel::Update() {
    // The counter is raised before the test, so the first check falls on the 30th frame and not
    // the first.
    if (++frames % kImageCheckFrames != 0) return;
    UiImage* image = ConfirmImage();
    if (!image || !inputEmail || !inputConfirm) return;
    const bool filled = !inputEmail->Text().empty() && !inputConfirm->Text().empty();
    const char* sprite = filled ? "btn_red_162" : "btn_grey_162";
    // Compares first, so the sprite is set on a change and not at every check.
    if (image->spriteName != sprite) image->SetSprite("SpriteAtlas/UIAtlas", sprite);
}

bool UICashOutPanel::CheckEmail() const {
    return inputEmail && inputConfirm && inputEmail->Text() == inputConfirm->Text();
}

void UICashOutPanel::Confirm() {
    // CheckEmail goes first because it also establishes that both fields exist; IsEmail then reads
    // `inputEmail` without a test of its own.
    if (!CheckEmail() || !NumFormatUtil::IsEmail(inputEmail->Text())) {
        AccountPanels::Toast(4056, "Please enter a valid e-mail address.");
        return;
    }
    UserData::AccountInfo()->withDrawInfo.paypal = inputEmail->Text();
    if (UICashPanel* wizard = UICashPanel::instance()) wizard->ShowPhoneNumPanel();
}

}  // namespace tumbla
