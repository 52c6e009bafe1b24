#pragma once
// The operation-result panel: success content or failure content (with
// "Operation Failed:" and the reason), a close and a confirm button that
// both close it. SetType and SetInfo chain and may be called right after
// Show.

#include <string>

#include "engine/core/Component.h"

namespace tumbla {

class UIResultPanel : public Component {
public:
    enum class ResultType { Success = 0, Fail = 1 };

    ResultType type = ResultType::Success;
    std::string info;

    UIResultPanel& SetType(ResultType value);
    UIResultPanel& SetInfo(std::string value);
    void Awake() override;
    void Start() override { Refresh(); }

private:
    void Refresh();
};

}  // namespace tumbla
