/*
 * Expands numbered placeholders in a format string into text. TryFormat makes one pass from left
 * to right, copying literals and parsing each item's index, alignment and format.
 * FormatArg::Format then turns the chosen argument into text according to its stored type, and
 * TryFormat pads the result. Any failure discards the output built so far and returns nullopt.
 */
#include "engine/base/CompositeFormat.h"

#include <cctype>

#include "engine/base/NumberFormat.h"

namespace tumbla {

// std::visit picks the overload for the type held. Empty values, booleans and characters ignore
// the format just as strings do; numbers, dates and time spans can reject it.
std::optional<std::string> FormatArg::Format(std::string_view format) const {
    struct Visitor {
        std::string_view format;
        std::optional<std::string> operator()(std::monostate) const { return std::string(); }
        std::optional<std::string> operator()(bool v) const { return std::string(v ? "True" : "False"); }
        std::optional<std::string> operator()(char v) const { return std::string(1, v); }
        std::optional<std::string> operator()(std::int64_t v) const {
            return NumberFormat::TryFormat(v, format);
        }
        std::optional<std::string> operator()(std::uint64_t v) const {
            return NumberFormat::TryFormat(v, format);
        }
        std::optional<std::string> operator()(float v) const { return NumberFormat::TryFormat(v, format); }
        std::optional<std::string> operator()(double v) const { return NumberFormat::TryFormat(v, format); }
        // Strings ignore a format, as in the original runtime.
        std::optional<std::string> operator()(const std::string& v) const { return v; }
        std::optional<std::string> operator()(const DateTime& v) const {
            std::string out;
            // An empty format means the default text, which for dates comes from ToString; a
            // TimeSpan hands the empty format on to TryToString.
            if (format.empty()) return v.ToString();
            if (!v.TryToString(format, out)) return std::nullopt;
            return out;
        }
        std::optional<std::string> operator()(const TimeSpan& v) const {
            std::string out;
            if (!v.TryToString(format, out)) return std::nullopt;
            return out;
        }
    };
    return std::visit(Visitor{format}, value);
}

std::optional<std::string> CompositeFormat::TryFormat(std::string_view f, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(f.size() + 16 * args.size());
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        // A closing brace met here is outside any item, so it must be doubled. "{{0}}" passes
        // through the two escape branches and gives the literal text "{0}".
        if (c == '}') {
            if (i + 1 < f.size() && f[i + 1] == '}') {
                out.push_back('}');
                i += 2;
                continue;
            }
            return std::nullopt;
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        // A format item: {index[,alignment][:format]}
        ++i;
        // Blanks are allowed around the index and the alignment, as in "{ 0 , -8 :F2}", but not
        // between the minus sign and its digits. Other white space such as tabs is refused.
        auto skipBlanks = [&] {
            while (i < f.size() && f[i] == ' ') ++i;
        };
        skipBlanks();
        // The cast matters: isdigit is undefined for negative values, which bytes above 127 become
        // where char is signed.
        if (i >= f.size() || !std::isdigit(static_cast<unsigned char>(f[i]))) return std::nullopt;
        std::size_t index = 0;
        while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) {
            index = index * 10 + static_cast<std::size_t>(f[i] - '0');
            // Checked after each digit, so the value stays below about ten million and cannot wrap
            // round to a valid index.
            if (index > 1'000'000) return std::nullopt;
            ++i;
        }
        skipBlanks();
        int alignment = 0;
        if (i < f.size() && f[i] == ',') {
            ++i;
            skipBlanks();
            bool left = false;
            if (i < f.size() && f[i] == '-') {
                left = true;
                ++i;
            }
            if (i >= f.size() || !std::isdigit(static_cast<unsigned char>(f[i]))) return std::nullopt;
            while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) {
                alignment = alignment * 10 + (f[i] - '0');
                // Keeps the int from overflowing and also bounds the padding one item can add.
                if (alignment > 100'000) return std::nullopt;
                ++i;
            }
            if (left) alignment = -alignment;
            skipBlanks();
        }
        std::string itemFormat;
        if (i < f.size() && f[i] == ':') {
            ++i;
            // The format runs to the first closing brace with its blanks kept, so it cannot
            // contain a brace itself. "{0:}" gives an empty format, the same as "{0}".
            while (i < f.size() && f[i] != '}') {
                if (f[i] == '{') return std::nullopt;
                itemFormat.push_back(f[i]);
                ++i;
            }
        }
        if (i >= f.size() || f[i] != '}') return std::nullopt;
        ++i;
        // Arguments no item mentions are not an error; an index past the end is.
        if (index >= args.size()) return std::nullopt;
        auto text = args[index].Format(itemFormat);
        if (!text) return std::nullopt;
        // Width is a minimum counted in bytes, and longer text is not cut. With "abc", "{0,6}"
        // puts three spaces before it and "{0,-8}" five after it; UTF-8 letters of several bytes
        // count as more than one.
        const std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
        if (text->size() < width) {
            const std::string pad(width - text->size(), ' ');
            *text = alignment < 0 ? *text + pad : pad + *text;
        }
        out += *text;
    }
    return out;
}

}  // namespace tumbla
