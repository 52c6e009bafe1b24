#pragma once
// Comma-separated tables from text assets.
//
// Lines are split on LF and CR (empty lines dropped); each line gives one
// row. A cell may be double-quoted: a quoted cell keeps its commas, and its
// doubled quotes stay as written ("a""b" -> a""b). Blanks before any cell
// and after a quoted one are dropped; blanks ending an unquoted cell stay.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tumbla {

class CsvUtil {
public:
    using Rows = std::vector<std::vector<std::string>>;
    // Nothing for a text with no lines.
    static std::optional<Rows> LoadCsv(std::string_view csvText);
};

}  // namespace tumbla
