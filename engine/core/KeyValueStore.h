#pragma once
// The persistent key-value store of the game's save. Reading a key with another type than it was
// written with gives the default.
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

using StoreValue = std::variant<int, float, std::string>;

// One key of a batch write and the value it gets.
struct StoreEntry {
    std::string_view key;
    StoreValue value;
};

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual int GetInt(std::string_view key, int def = 0) const = 0;
    virtual float GetFloat(std::string_view key, float def = 0.0f) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view def = "") const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    // Writes every entry in one transaction: after a crash the store holds all of them or none.
    // False (with an error logged) when none was written.
    virtual bool SetBatch(std::span<const StoreEntry> entries) = 0;
    // Every key with its value, in key order (a replay starts from the save as it was).
    virtual std::vector<std::pair<std::string, StoreValue>> Entries() const = 0;
    // Writes are committed as they are made; Save exists for callers that ask for it.
    virtual void Save() {}
};

// Kept in memory only: tests and fallbacks.
class MemoryStore : public KeyValueStore {
public:
    int GetInt(std::string_view key, int def = 0) const override { return Get<int>(key, def); }
    float GetFloat(std::string_view key, float def = 0.0f) const override {
        return Get<float>(key, def);
    }
    std::string GetString(std::string_view key, std::string_view def = "") const override {
        return Get<std::string>(key, std::string(def));
    }
    void SetInt(std::string_view key, int v) override { values_[std::string(key)] = v; }
    void SetFloat(std::string_view key, float v) override { values_[std::string(key)] = v; }
    void SetString(std::string_view key, std::string_view v) override {
        values_[std::string(key)] = std::string(v);
    }
    bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }
    void DeleteKey(std::string_view key) override {
        auto it = values_.find(key);
        if (it != values_.end()) values_.erase(it);
    }
    void DeleteAll() override { values_.clear(); }
    bool SetBatch(std::span<const StoreEntry> entries) override {
        for (const StoreEntry& e : entries) values_[std::string(e.key)] = e.value;
        return true;
    }
    std::vector<std::pair<std::string, StoreValue>> Entries() const override {
        return {values_.begin(), values_.end()};
    }
    const std::map<std::string, StoreValue, std::less<>>& values() const { return values_; }

private:
    template <class T>
    T Get(std::string_view key, T def) const {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        if (const T* v = std::get_if<T>(&it->second)) return *v;
        return def;
    }
    std::map<std::string, StoreValue, std::less<>> values_;
};

}  // namespace engine
