#pragma once
// The canonical text of data files written by tools: two-space indents and one key per line; an
// array of plain values, or an object of plain values and such arrays, stays on one line when it
// fits in 100 columns. Numbers print in their shortest exact form. Ends with a newline.
#include <string>

#include "engine/data/Json.h"

namespace engine {

std::string FormatJson(const Json& value);

}  // namespace engine
