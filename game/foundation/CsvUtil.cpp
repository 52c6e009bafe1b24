#include "game/foundation/CsvUtil.h"

#include <re2/re2.h>

#include "game/foundation/Log.h"

namespace tumbla {
namespace {

const RE2& CellPattern() {
    // One cell and its comma (or the end of the line). Group 1: the inside of
    // a quoted cell; group 2: an unquoted cell.
    static const RE2 pattern(R"re(\s*(?:"([^"]*(?:""[^"]*)*)"\s*|([^,]*))(,|$))re");
    return pattern;
}

}  // namespace

std::optional<CsvUtil::Rows> CsvUtil::LoadCsv(std::string_view csvText) {
    Rows rows;
    const RE2& pattern = CellPattern();
    std::size_t start = 0;
    while (start <= csvText.size()) {
        std::size_t end = csvText.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = csvText.size();
        const std::string_view line = csvText.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;

        std::vector<std::string> row;
        std::size_t pos = 0;
        for (;;) {
            re2::StringPiece groups[4];
            if (!pattern.Match(re2::StringPiece(line.data(), line.size()), pos, line.size(),
                               RE2::ANCHOR_START, groups, 4)) {
                Log::W(TypeOf<CsvUtil>(), "config parse error! no cell at column {0}", static_cast<int>(pos));
                break;
            }
            row.emplace_back(groups[1].data() ? std::string(groups[1].data(), groups[1].size())
                                              : std::string(groups[2].data(), groups[2].size()));
            pos = static_cast<std::size_t>(groups[0].data() - line.data()) + groups[0].size();
            // A cell that ended the line ends the row; after a comma another
            // (possibly empty) cell follows.
            if (groups[3].empty()) break;
        }
        rows.push_back(std::move(row));
    }
    if (rows.empty()) return std::nullopt;
    return rows;
}

}  // namespace tumbla
