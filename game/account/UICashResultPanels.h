#pragma once
// The wizard's two result sub-panels. No flow of the game opens them (the
// wizard reports through UIResultPanel); UICashPanel::ShowFailPanel and
// ShowSuccessPanel do.
//
// UICashFailPanel: shows the backend's reason when the answer's code is
// 50105; its close button returns the wizard to the e-mail step, its OK
// button closes the wizard. UICashSuccessPanel: both buttons close it.

#include "engine/core/Component.h"
#include "game/net/ResponseData.h"
#include "game/net/ServerRecords.h"

namespace tumbla {

class UICashFailPanel : public Component {
public:
    void Awake() override;
    void Show(const ResponseData<BalanceResult>& response);
};

class UICashSuccessPanel : public Component {
public:
    void Awake() override;
};

}  // namespace tumbla
