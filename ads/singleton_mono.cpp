/*
 * Turns a runtime type into the bare class name, falling back to the raw type name when demangling
 * fails.
 */
#include "ads/singleton_mono.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace sv::detail {

std::string ClassNameOf(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Searching back from the first '<' ignores scopes inside template arguments: "a::Box<b::C>"
    // gives "Box<b::C>".
    const size_t scopeEnd = name.rfind("::", name.find('<'));
    return scopeEnd == std::string::npos ? name : name.substr(scopeEnd + 2);
}

}  // namespace sv::detail
