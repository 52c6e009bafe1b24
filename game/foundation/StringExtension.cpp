/*
 * Turns the optional result of CompositeFormat::TryFormat into a plain string, with the format
 * itself as the fallback.
 */
#include "game/foundation/StringExtension.h"

namespace tumbla {

std::string StringExtension::Format(std::string_view format, std::span<const FormatArg> args) {
    if (format.empty() || args.empty()) return std::string(format);
    auto text = CompositeFormat::TryFormat(format, args);
    return text ? std::move(*text) : std::string(format);
}

}  // namespace tumbla
