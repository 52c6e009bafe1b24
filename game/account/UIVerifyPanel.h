#pragma once
// The six-box code entry of the cash-out wizard: each typed digit shows in
// its own box with its underline lit. Submit sends the cash-out request
// once the field holds exactly as many characters as there are boxes; the
// resend button comes back 60 s after the panel is shown or a code is
// asked for again. Closing returns the wizard to the phone step.
//
// Template fields: "showColor", "hideColor" (underline colours).

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace tumbla {

class Button;
class InputField;
class UiImage;
class UiText;

class UIVerifyPanel : public Component {
public:
    static constexpr int32_t kDigits = 6;
    static constexpr float kResendWait = 60.0f;

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void Submit();
    void Resend();
    void CloseStep();
    // Copies the field's digits into the boxes.
    void RefreshDigits();

    glm::vec4 showColor{1.0f, 0.33f, 0.33f, 1.0f};
    glm::vec4 hideColor{0.6f, 0.6f, 0.6f, 1.0f};
    bool isSubmiting = false;

    InputField* inputField = nullptr;
    Button* resendBtn = nullptr;
    std::vector<UiText*> numTexts;
    std::vector<UiImage*> numDownlineImgs;

private:
    void RestartWait();
    std::string TimerKey() const;
};

}  // namespace tumbla
