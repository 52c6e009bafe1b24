/*
 * Turns a compiler type name into a short readable one by demangling it and then dropping the
 * qualifiers in a single left-to-right pass.
 */
#include "engine/framework/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace tumbla {

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates the result with malloc, hence std::free. On failure the raw name is
    // used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    const std::string anonymous = "(anonymous namespace)::";
    // Removed first: the space inside this marker would otherwise end a word and leave "(anonymous
    // " in the result.
    for (size_t at; (at = name.find(anonymous)) != std::string::npos;) name.erase(at, anonymous.size());
    // Drop namespaces, also inside template arguments: "a::B<c::D>" -> "B<D>".
    std::string out;
    std::string word;
    for (size_t i = 0; i < name.size(); ++i) {
        char ch = name[i];
        if (ch == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            // What was gathered so far was a qualifier, so it never reaches the output.
            word.clear();
            ++i;
            continue;
        }
        if (ch == '<' || ch == '>' || ch == ',' || ch == ' ') {
            out += word;
            out += ch;
            word.clear();
            continue;
        }
        word += ch;
    }
    return out + word;
}

}  // namespace tumbla
