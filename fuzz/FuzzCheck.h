#pragma once
// Checks shared by the fuzz drivers. A failed check aborts, so the fuzzer keeps the input.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/Json.h"
#include "engine/data/Reflect.h"

namespace fuzzcheck {

inline void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// A folder of this process for the files a driver writes, made once and removed at exit. It lies
// in memory where the system has a memory file system: SQLite syncs every commit to its file, and
// on a disk those syncs alone hold a driver to a few dozen inputs a second.
inline const std::filesystem::path& ScratchFolder(const std::string& name) {
    namespace fs = std::filesystem;
    // Never destroyed: the exit handler removes the folder after static objects are gone.
    static const fs::path* dir = [&] {
        std::error_code ec;
        const fs::path shm = "/dev/shm";
        const fs::path base = fs::is_directory(shm, ec) && access(shm.c_str(), W_OK) == 0
                                  ? shm
                                  : fs::temp_directory_path();
        auto* d = new fs::path(base / ("fanus-fuzz-" + name + "-" + std::to_string(getpid())));
        fs::create_directories(*d, ec);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(*dir, ignored);
        });
        return d;
    }();
    return *dir;
}

// Rotations are written as Euler degrees of a quaternion, and a quaternion read from them is
// not always bit-equal to the original, so three numbers may also match as the same rotation.
inline bool SameRotation(const engine::Json& a, const engine::Json& b) {
    auto euler = [](const engine::Json& j) {
        return engine::Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
    };
    engine::Quat qa = engine::math::Euler(euler(a)), qb = engine::math::Euler(euler(b));
    float d = std::fabs(qa.w * qb.w + qa.x * qb.x + qa.y * qb.y + qa.z * qb.z);
    return std::isfinite(d) && d > 1 - 1e-5f;
}

inline bool Same(const engine::Json& a, const engine::Json& b) {
    if (a.type() != b.type() && !(a.is_number() && b.is_number())) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        bool all = true;
        for (size_t i = 0; i < a.size() && all; ++i) all = Same(a[i], b[i]);
        if (all) return true;
        bool numbers3 = a.size() == 3;
        for (size_t i = 0; i < a.size() && numbers3; ++i)
            numbers3 = a[i].is_number() && b[i].is_number();
        return numbers3 && SameRotation(a, b);
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!b.contains(it.key()) || !Same(it.value(), b[it.key()])) return false;
        }
        return true;
    }
    return a == b;
}

// What a component writes must read back into it and write the same again.
inline void CheckRoundTrip(engine::Component& c) {
    std::string text = engine::ToJson(c);
    std::string error;
    Check(engine::FromJson(text, c, &error));
    Check(Same(engine::Json::parse(text), engine::Json::parse(engine::ToJson(c))));
}

}  // namespace fuzzcheck
