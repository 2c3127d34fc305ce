#pragma once
// The JSON value type of data files (declared in FieldTraitsFwd.h), with the JSON library.
#include <nlohmann/json.hpp>

#include "engine/data/FieldTraitsFwd.h"
