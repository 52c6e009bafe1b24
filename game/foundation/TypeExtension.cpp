/*
 * Turns a std::type_info into a short name for people to read. ReadableName first has Demangle
 * produce the C++ name without its namespaces, then Readable rebuilds that name around its first
 * template argument, which SplitTemplate finds and Readable shortens by calling itself. The steps
 * pass strings along and share no state.
 */
#include "game/foundation/TypeExtension.h"

#include <cxxabi.h>

#include <cstdlib>
#include <vector>

namespace tumbla {
namespace {

std::string StripNamespaces(std::string_view name) {
    // Remove every "qualifier::" at any depth, keeping template brackets.
    std::string out;
    // Where the current name begins in out. A "::" cuts back to here, so "a::B<c::D>" loses "a",
    // then "c", and ends as "B<D>".
    std::size_t segmentStart = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out.resize(segmentStart);
            ++i;
            continue;
        }
        out.push_back(c);
        if (c == '<' || c == ',' || c == ' ' || c == '(' || c == '>') segmentStart = out.size();
    }
    return out;
}

// Splits "Name<A, B<C>>" into "Name" and its top-level arguments.
void SplitTemplate(std::string_view name, std::string& base, std::vector<std::string>& args) {
    const std::size_t open = name.find('<');
    if (open == std::string_view::npos || name.back() != '>') {
        base = std::string(name);
        return;
    }
    base = std::string(name.substr(0, open));
    int depth = 0;
    std::string current;
    // Stops before the closing bracket. The depth count keeps a nested comma inside its argument,
    // so "M<P<A, B>, C>" gives "P<A, B>" and "C".
    for (std::size_t i = open + 1; i + 1 < name.size(); ++i) {
        const char c = name[i];
        if (c == '<') ++depth;
        if (c == '>') --depth;
        if (c == ',' && depth == 0) {
            args.push_back(current);
            current.clear();
            continue;
        }
        if (c == ' ' && current.empty()) continue;
        current.push_back(c);
    }
    if (!current.empty()) args.push_back(current);
    for (auto& a : args) {
        while (!a.empty() && a.back() == ' ') a.pop_back();
    }
}

std::string Readable(std::string_view stripped, std::string_view format) {
    std::string base;
    std::vector<std::string> args;
    SplitTemplate(stripped, base, args);
    if (args.empty()) return base;
    // The nested argument gets the plain "<{0}>" form.
    const std::string arg = Readable(args[0], "<{0}>");
    std::string out = base;
    const std::size_t at = format.find("{0}");
    if (at == std::string_view::npos) {
        out += format;
    } else {
        out += std::string(format.substr(0, at)) + arg + std::string(format.substr(at + 3));
    }
    return out;
}

}  // namespace

std::string TypeExtension::Demangle(const std::type_info& type) {
    int status = 0;
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && raw ? raw : type.name();
    // The demangler allocates raw with malloc, so it must be freed here; on failure raw is null,
    // which free accepts.
    std::free(raw);
    std::string cleaned;
    // "(anonymous namespace)::" is a qualifier like any other.
    constexpr std::string_view anon = "(anonymous namespace)::";
    // This must run before StripNamespaces, which starts a new name after "(" and after a space
    // and would leave "(anonymous " behind.
    for (std::size_t i = 0; i < name.size();) {
        if (name.compare(i, anon.size(), anon) == 0) {
            i += anon.size();
            continue;
        }
        cleaned.push_back(name[i++]);
    }
    return StripNamespaces(cleaned);
}

std::string TypeExtension::ReadableName(const std::type_info& type, std::string_view format) {
    return Readable(Demangle(type), format);
}

}  // namespace tumbla
