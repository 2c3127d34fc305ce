/*
 * Compiles two shader stages and links them into a program, handing back a plain GL id that the
 * caller must delete. LinkProgram stops at the first failure, deletes what it has made so far and
 * returns 0, and Compile does likewise for its one stage.
 */
#include "engine/render/gl/GlProgram.h"

namespace engine::gl {
namespace {

GLuint Compile(const Functions& gl, GLenum type, const char* src, std::string* error) {
    GLuint s = gl.CreateShader(type);
    gl.ShaderSource(s, 1, &src, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A longer message is cut to 1023 characters.
        char buf[1024] = {};
        gl.GetShaderInfoLog(s, sizeof buf, nullptr, buf);
        if (error) *error = std::string("shader compile failed: ") + buf;
        gl.DeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint LinkProgram(const Functions& gl, const char* vs, const char* fs, std::string* error) {
    GLuint v = Compile(gl, GL_VERTEX_SHADER, vs, error);
    if (v == 0) return 0;
    GLuint f = Compile(gl, GL_FRAGMENT_SHADER, fs, error);
    if (f == 0) {
        gl.DeleteShader(v);
        return 0;
    }
    GLuint p = gl.CreateProgram();
    gl.AttachShader(p, v);
    gl.AttachShader(p, f);
    gl.LinkProgram(p);
    // While attached the shaders are only marked for deletion; they go when the program does.
    gl.DeleteShader(v);
    gl.DeleteShader(f);
    GLint ok = 0;
    gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        gl.GetProgramInfoLog(p, sizeof buf, nullptr, buf);
        if (error) *error = std::string("shader link failed: ") + buf;
        gl.DeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace engine::gl
