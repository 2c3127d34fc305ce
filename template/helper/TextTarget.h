#pragma once
// Something that shows a text handed to it (the UI's text controller): lets the toolkit's pieces
// write signs without depending on the UI layer.
#include <string>

namespace TamselTemplate::Helper {

class TextTarget {
public:
    virtual ~TextTarget() = default;
    virtual void UpdateText(const std::string& text) = 0;
};

}  // namespace TamselTemplate::Helper
