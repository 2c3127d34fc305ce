#pragma once
// The save store in an SQLite file. Every write is its own committed transaction (WAL journal),
// so a crash at any moment leaves the old or the new value; a batch is one transaction. Our
// stores carry an application id, so another program's database is recognised and left alone.
// Only a file that SQLite reports as not a database, or that fails the integrity or schema
// check, is moved aside as "<file>.corrupt-<timestamp>" with a warning and a fresh store used; a
// store locked by another process, a file we may not open, a folder or a foreign database is
// refused with an error and left exactly as it was.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteStore : public KeyValueStore {
public:
    // How long a store locked by another process is waited for before it is refused.
    static constexpr std::chrono::milliseconds kBusyWait{2000};
    // The mark in the file header that says a database is a save of this game.
    static constexpr int kApplicationId = 0x46616E75;  // "Fanu"
    static constexpr int kSchemaVersion = 1;

    // Null (with an error logged) when no store can be opened at the path.
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& path,
                                             std::chrono::milliseconds busyWait = kBusyWait);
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
    bool SetBatch(std::span<const StoreEntry> entries) override;
    std::vector<std::pair<std::string, StoreValue>> Entries() const override;

    const std::filesystem::path& path() const { return path_; }

private:
    SqliteStore() = default;
    // Why a file was not opened: only kCorrupt lets the file be moved aside.
    enum class Failure { kNone, kCorrupt, kBusy, kForeign, kOther };
    Failure Init(const std::filesystem::path& path, std::chrono::milliseconds busyWait,
                 std::string& error);
    Failure Check(std::string& error);
    // What the last SQLite failure means; fills in error when it is empty.
    Failure LastFailure(std::string& error) const;
    bool Exec(const char* sql, std::string& error);
    // Steps a prepared statement through and resets it.
    bool Run(sqlite3_stmt* statement, std::string& error);
    void Close();
    enum Type { kInt = 0, kFloat = 1, kString = 2 };
    bool Write(std::string_view key, Type type, const void* blob, int size, double number,
               long long integer);
    bool Write(const StoreEntry& entry);
    bool Read(std::string_view key, Type type, long long* i, double* d, std::string* s) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* del_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::filesystem::path path_;
};

// $XDG_DATA_HOME/fanus-run, or ~/.local/share/fanus-run, created when missing.
std::filesystem::path UserDataFolder();

}  // namespace engine
