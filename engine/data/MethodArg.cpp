/*
 * Run-time side of method arguments: names a kind for messages, tells which kind a MethodArg holds
 * and which kinds may stand in for each other.
 */
#include "engine/data/MethodArg.h"

namespace engine {

const char* ArgKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Flag:
            return "a flag";
        case ArgKind::Int:
            return "an int";
        case ArgKind::Float:
            return "a float";
        case ArgKind::String:
            return "a string";
        case ArgKind::Vector:
            return "a 3-vector";
        case ArgKind::Object:
            return "a scene object";
    }
    return "?";
}

// The numbers are positions in the MethodArg variant and must change with its order. Index 0, the
// empty alternative, falls to the default.
ArgKind KindOf(const MethodArg& a) {
    switch (a.index()) {
        case 1:
            return ArgKind::Flag;
        case 2:
            return ArgKind::Int;
        case 3:
            return ArgKind::Float;
        case 4:
            return ArgKind::String;
        case 5:
            return ArgKind::Vector;
        case 6:
            return ArgKind::Object;
        default:
            return ArgKind::None;
    }
}

// Only int and float mix, in both directions, matching FromArg; a flag never passes as a number.
bool ArgConvertible(ArgKind from, ArgKind to) {
    if (from == to) return true;
    return (from == ArgKind::Int && to == ArgKind::Float) ||
           (from == ArgKind::Float && to == ArgKind::Int);
}

}  // namespace engine
