#pragma once
// The info panel ("UIInfoPanel") with four contents: tips, the rules (with
// a button to the terms page), the reward probabilities and the terms text.
// Only the content of the current type is shown; the caller sets the type
// right after Show (default Tip):
//
//   if (auto* info = panels->GetPanel<UIInfoPanel>(UI::UIINFOPANEL)) info->SetType(InfoType::Rule);
//
// Titles: Tip key 1049, Rule 1062, Probability 1049, Term 1061. The
// probability content shows the live odds the InfoOddsDoor answers at the
// moment it is shown; the terms content the packaged "TextAssets/terms".

#include <string>

#include "engine/base/Door.h"
#include "engine/core/Component.h"
#include "engine/core/Handles.h"

namespace tumbla {

enum class InfoType : int32_t { Tip = 0, Rule = 1, Probability = 2, Term = 3 };

// Who knows the reward tables: the odds of the next draws for the player's
// state now, as the probability page's text (rich text). Installed by the
// account start-up over the local server; "" = not available.
class InfoOddsDoor : public Door<InfoOddsDoor> {
public:
    virtual std::string OddsText() { return {}; }
};

class UIInfoPanel : public Component {
public:
    static constexpr const char* TERMSPATH = "TextAssets/terms";

    InfoType type = InfoType::Tip;

    void Awake() override;
    UIInfoPanel& SetType(InfoType value);

    // The title and the probability text shown now (tests, the dump).
    std::string TitleText() const;
    std::string ProbabilityText() const;

private:
    void Refresh();

    ObjectHandle textTitle, contentTip, contentRule, contentProbability, contentTerm, appleHintText, btnTerms,
        textTerms, textProbability;
};

}  // namespace tumbla
