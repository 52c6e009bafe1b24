/*
 * Turns text with inline color, size, bold and italic tags into a list of runs, each with one
 * style. The parser scans for '<', lets ApplyTag check the tag against a stack of open tags, and
 * on success emits the text before it in the style that Resolve derives from the stack. Anything
 * that isn't a valid tag at its position stays in the output as literal text, so bad markup never
 * fails. Append merges neighbours of equal style.
 */
#include "engine/render/RichText.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace tumbla {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

enum class TagKind { Color, Size, Bold, Italic };

// The color counts just for Color tags and the size just for Size tags.
struct OpenTag {
    TagKind kind;
    glm::vec4 color{1.0f};
    float size = 0.0f;
};

// A size of 0 and a false hasColor mean that no open tag sets them, which keeps an explicit white
// apart from the default.
struct Style {
    glm::vec4 color{1.0f};
    bool hasColor = false;
    float size = 0.0f;
    bool bold = false;
    bool italic = false;
};

// Walks from the outermost tag inwards, so the innermost color or size wins. Popping a tag
// therefore brings the outer value back without any saved state.
Style Resolve(const std::vector<OpenTag>& stack) {
    Style s;
    for (const OpenTag& t : stack) {
        switch (t.kind) {
            case TagKind::Color:
                s.color = t.color;
                s.hasColor = true;
                break;
            case TagKind::Size:
                s.size = t.size;
                break;
            case TagKind::Bold:
                s.bold = true;
                break;
            case TagKind::Italic:
                s.italic = true;
                break;
        }
    }
    return s;
}

bool ParseSize(std::string_view v, float& out) {
    // Six digits at most keep n within int before the range check below. Signs, fractions and
    // units are rejected, so "+5" and "12.5" are no sizes.
    if (v.empty() || v.size() > 6) return false;
    int n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n <= 0 || n > 1000) return false;
    out = static_cast<float>(n);
    return true;
}

// Parses the tag whose text (without '<' and '>') is `body`. Returns true and
// updates the stack when it is a valid tag in this position.
bool ApplyTag(std::string_view body, std::vector<OpenTag>& stack) {
    if (!body.empty() && body[0] == '/') {
        std::string_view name = body.substr(1);
        TagKind kind;
        if (name == "color")
            kind = TagKind::Color;
        else if (name == "size")
            kind = TagKind::Size;
        else if (name == "b")
            kind = TagKind::Bold;
        else if (name == "i")
            kind = TagKind::Italic;
        else
            return false;
        // Only the innermost tag can be closed. In "<b><i>x</b>" the closing tag meets Italic on
        // top, so it stays as text and both styles remain open.
        if (stack.empty() || stack.back().kind != kind) return false;  // crossed or unopened
        stack.pop_back();
        return true;
    }
    if (body == "b") {
        stack.push_back({TagKind::Bold});
        return true;
    }
    if (body == "i") {
        stack.push_back({TagKind::Italic});
        return true;
    }
    auto eq = body.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view name = body.substr(0, eq);
    std::string_view value = body.substr(eq + 1);
    // Strips one matching pair of quotes. The length check stops a lone quote from counting as
    // both opening and closing.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (name == "color") {
        OpenTag t{TagKind::Color};
        // The tag is pushed only after its value parses, so a rejected tag leaves the stack as it
        // was.
        if (!ParseColor(value, t.color)) return false;
        stack.push_back(t);
        return true;
    }
    if (name == "size") {
        OpenTag t{TagKind::Size};
        if (!ParseSize(value, t.size)) return false;
        stack.push_back(t);
        return true;
    }
    return false;
}

void Append(std::vector<TextRun>& runs, const Style& s, std::string_view text) {
    if (text.empty()) return;
    if (!runs.empty()) {
        TextRun& last = runs.back();
        // Rejoins text split by tags without effect: "a<b></b>b" becomes a single run "ab".
        if (last.hasColor == s.hasColor && last.color == s.color && last.size == s.size &&
            last.bold == s.bold && last.italic == s.italic) {
            last.text.append(text);
            return;
        }
    }
    TextRun r;
    r.text = std::string(text);
    r.color = s.color;
    r.hasColor = s.hasColor;
    r.size = s.size;
    r.bold = s.bold;
    r.italic = s.italic;
    runs.push_back(std::move(r));
}

}  // namespace

// Accepts a lower-case name from the table, #RRGGBB or #RRGGBBAA. On failure out keeps its old
// value.
bool ParseColor(std::string_view text, glm::vec4& out) {
    static const std::array<std::pair<std::string_view, glm::vec4>, 10> names{{
        {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},
        {"red", {1, 0, 0, 1}},
        {"green", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 0.92f, 0.016f, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"orange", {1, 0.65f, 0, 1}},
    }};
    for (const auto& [name, color] : names) {
        if (text == name) {
            out = color;
            return true;
        }
    }
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    // Alpha starts at 1 for the six-digit form.
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        int hi = HexDigit(text[i]);
        int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // For "#FF8000" the pairs give 255, 128 and 0, hence about 1, 0.502 and 0. The length
        // check above guarantees that each digit has its partner.
        channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

std::vector<TextRun> ParseRichText(std::string_view markup, bool richText) {
    std::vector<TextRun> runs;
    if (!richText) {
        // Tags stay visible as text here; empty input gives no runs at all.
        Append(runs, Style{}, markup);
        return runs;
    }
    std::vector<OpenTag> stack;
    size_t i = 0;
    size_t plainStart = 0;
    while (i < markup.size()) {
        if (markup[i] != '<') {
            ++i;
            continue;
        }
        size_t close = markup.find('>', i + 1);
        // A '<' inside the tag body means this '<' is literal text.
        size_t nextOpen = markup.find('<', i + 1);
        // With "<<b>x" the first '<' is kept as text and the second opens the tag.
        if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
            ++i;
            continue;
        }
        // ApplyTag changes the stack, but the text in front of the tag belongs to the old style,
        // so a copy is taken first.
        std::vector<OpenTag> before = stack;
        if (ApplyTag(markup.substr(i + 1, close - i - 1), stack)) {
            Append(runs, Resolve(before), markup.substr(plainStart, i - plainStart));
            i = close + 1;
            plainStart = i;
        } else {
            // plainStart stays put, so the rejected tag is emitted with the text around it.
            ++i;
        }
    }
    // Tags still open at the end apply to the remaining text. After a final tag plainStart equals
    // the length, which substr allows and Append skips as empty.
    Append(runs, Resolve(stack), markup.substr(plainStart));
    return runs;
}

}  // namespace tumbla
