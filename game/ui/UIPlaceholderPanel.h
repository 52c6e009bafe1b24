#pragma once
// Stands in for a declared panel whose own template is not made yet: says
// which panel was asked for and that it comes later, and closes with its
// close button. The manager names it after the asked-for panel.

#include "engine/core/Component.h"

namespace tumbla {

class UIPlaceholderPanel : public Component {
public:
    static constexpr const char* kTemplate = "UIPanel/Common/Placeholder";
    void Start() override;
};

}  // namespace tumbla
