// Save files from the fuzzer. Opening one must not crash; a file that is not a valid store is
// moved aside (nothing the player had is lost) and a fresh store works at once; another
// program's database is refused and left as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzCheck.h"
#include "engine/core/Engine.h"
#include "engine/storage/SqliteStore.h"

using fuzzcheck::Check;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir = fuzzcheck::ScratchFolder("store") / "run";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path file = dir / "save.db";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    engine::Engine e({.consoleLog = false});
    {
        auto store = engine::SqliteStore::Open(file);
        if (store == nullptr) {
            // Only another program's database, or a store of a newer version, is refused: it is
            // an SQLite file, left as it was, and nothing is set aside.
            Check(bytes.rfind("SQLite format 3", 0) == 0);
            Check(ReadAll(file) == bytes);
            for (const auto& entry : fs::directory_iterator(dir))
                Check(entry.path().filename().string().find(".corrupt-") == std::string::npos);
            fs::remove_all(dir, ec);
            return 0;
        }
        // Whatever the file held, reads answer and writes stick.
        for (const char* key : {"main_money", "level", "name", ""}) {
            (void)store->GetInt(key, 7);
            (void)store->GetFloat(key, 0.5f);
            (void)store->GetString(key, "x");
            (void)store->HasKey(key);
        }
        store->SetInt("main_money", 42);
        store->SetString("name", std::string("a\0b", 3));
        Check(store->GetInt("main_money") == 42);
        Check(store->GetString("name") == std::string("a\0b", 3));
    }

    // A refused file stands aside. Opening sets a store's journal mode before its shape is
    // checked, so a refused SQLite file is set aside as SQLite left it; any other is unchanged.
    const bool sqliteFile = bytes.rfind("SQLite format 3", 0) == 0;
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("save.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos) {
            ++aside;
            if (!sqliteFile) Check(ReadAll(entry.path()) == bytes);
        }
    }
    Check(aside <= 1);
    fs::remove_all(dir, ec);
    return 0;
}
