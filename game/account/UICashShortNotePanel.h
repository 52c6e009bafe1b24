#pragma once
// The note that says how much of a balance is still missing for a
// cash-out (or that a task must be done first). Show(type) activates the
// content of that type ("tokenShort", "moneyShort", "cardShort",
// "taskShort") and fills its number; the close and OK buttons close it.

#include <cstdint>

#include "engine/core/Component.h"

namespace tumbla {

class UICashShortNotePanel : public Component {
public:
    enum class Type : int32_t { TokenShort = 0, MoneyShort = 1, CardShort = 2, TaskShort = 3 };

    // Opens the panel and shows `type`'s content; nullptr without a panel manager.
    static UICashShortNotePanel* Open(Type type);

    void Awake() override;
    void Show(Type type);
    Type ShownType() const { return shown; }

private:
    Type shown = Type::TaskShort;
};

}  // namespace tumbla
