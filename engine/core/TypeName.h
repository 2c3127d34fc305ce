#pragma once
// Readable class names for messages: the bare name without namespaces.
#include <string>
#include <typeinfo>

namespace engine {

// "TamselTemplate::Controllers::GameController" -> "GameController".
std::string BareTypeName(const std::type_info& type);

// "TamselTemplate::Controllers::GameController" as it stands (template arguments included).
std::string QualifiedTypeName(const std::type_info& type);

template <class T>
const std::string& TypeNameOf() {
    static const std::string name = BareTypeName(typeid(T));
    return name;
}

}  // namespace engine
