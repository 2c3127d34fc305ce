#pragma once
// The save store in an SQLite file. Every write is its own committed transaction (WAL journal),
// so a crash at any moment leaves the old or the new value. A file that is not a valid store is
// moved aside as "<file>.corrupt-<timestamp>" with a warning and a fresh store is used.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteStore : public KeyValueStore {
public:
    // Null (with an error logged) when no store can be opened at the path at all.
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& path);
    ~SqliteStore() override;

    int GetInt(std::string_view key, int def = 0) const override;
    float GetFloat(std::string_view key, float def = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view def = "") const override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    const std::filesystem::path& path() const { return path_; }

private:
    SqliteStore() = default;
    bool Init(const std::filesystem::path& path, std::string& error);
    void Close();
    enum Type { kInt = 0, kFloat = 1, kString = 2 };
    void Write(std::string_view key, Type type, const void* blob, int size, double number,
               long long integer);
    bool Read(std::string_view key, Type type, long long* i, double* d, std::string* s) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* del_ = nullptr;
    std::filesystem::path path_;
};

// $XDG_DATA_HOME/fanus-run, or ~/.local/share/fanus-run, created when missing.
std::filesystem::path UserDataFolder();

}  // namespace engine
