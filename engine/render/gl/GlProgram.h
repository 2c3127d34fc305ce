#pragma once
// Building a GLSL program from its two stages.
#include <string>

#include "engine/render/gl/GlFunctions.h"

namespace engine::gl {

// The linked program of vertex source vs and fragment source fs; 0, with the compiler's or the
// linker's message in error ("shader compile failed: ..." or "shader link failed: ..."), when
// either fails.
GLuint LinkProgram(const Functions& gl, const char* vs, const char* fs, std::string* error);

}  // namespace engine::gl
