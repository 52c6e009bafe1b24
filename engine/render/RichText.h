#pragma once
// Rich-text markup used by UI texts: <color=#RRGGBB>, <color=#RRGGBBAA>,
// <color=name>, <size=N>, <b>, <i> and their closing tags, nested. A tag
// that is malformed or closes something not open is shown as plain text;
// tags still open at the end simply run to the end. Never fails.

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace tumbla {

struct TextRun {
    std::string text;       // UTF-8, may contain '\n'
    glm::vec4 color{1.0f};  // base colour multiplied in by the caller when inherited
    bool hasColor = false;  // false: the text's own colour applies
    float size = 0.0f;      // 0: the text's own font size
    bool bold = false;
    bool italic = false;

    bool operator==(const TextRun&) const = default;
};

// Splits `markup` into runs of uniform style. With `richText` false the
// whole string is one plain run. Adjacent runs with the same style merge.
std::vector<TextRun> ParseRichText(std::string_view markup, bool richText = true);

// "#RRGGBB" / "#RRGGBBAA" / a few colour names -> colour; false if invalid.
bool ParseColor(std::string_view text, glm::vec4& out);

}  // namespace tumbla
