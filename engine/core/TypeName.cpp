/*
 * Demangles type_info names through the C++ ABI library and cuts them down to the last scope; when
 * demangling fails, the raw name is used instead.
 */
#include "engine/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string QualifiedTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> full(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return (status == 0 && full) ? full.get() : type.name();
}

std::string BareTypeName(const std::type_info& type) {
    std::string s = QualifiedTypeName(type);
    // Drop template arguments for the search of the last scope.
    size_t angle = s.find('<');
    // For a::B<c::D> head is a::B, so the result is B<c::D>, arguments kept.
    std::string head = angle == std::string::npos ? s : s.substr(0, angle);
    size_t colon = head.rfind("::");
    return colon == std::string::npos ? s : s.substr(colon + 2);
}

}  // namespace engine
