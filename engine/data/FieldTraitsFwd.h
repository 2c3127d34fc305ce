#pragma once
// The field traits and the JSON value type, declared only: a header that specialises FieldTraits
// for a value type of its own (the members defined in its source file), or names Json in a
// declaration, includes this instead of the JSON library.
#include <nlohmann/json_fwd.hpp>

namespace engine {

// Keeps keys in insertion order, so written text follows the declaration order of fields.
using Json = nlohmann::ordered_json;

class ReadContext;
class WriteContext;
class Remapper;
struct DataError;

// How one kind of field value is read and written (FieldTraits.h).
template <class T, class Enable = void>
struct FieldTraits;

}  // namespace engine
