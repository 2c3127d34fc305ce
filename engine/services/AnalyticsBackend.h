#pragma once
// Where analytics calls go: a recorder for tests, or JSON lines appended to a file by a writer
// thread so that the frame never waits on the disk.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

struct AnalyticsCall {
    double time = 0;      // seconds on the engine's real-time clock
    std::string service;  // "analytics", "appEvents", "secondAnalytics"
    std::string call;     // e.g. "LevelStarted"
    nlohmann::json args = nlohmann::json::object();
};

// A call of a fixed shape held in a fixed record, so that the frame makes it without the heap:
// no arguments, a level number, or a design event's name (up to kNameRoom bytes) and value.
struct FlatAnalyticsCall {
    static constexpr size_t kNameRoom = 64;
    enum class Args : uint8_t { None, Level, Design };

    double time = 0;
    std::string_view service;  // texts that outlive the call (literals)
    std::string_view call;
    Args args = Args::None;
    int level = 0;
    float value = 0;
    std::array<char, kNameRoom> name{};
    size_t nameSize = 0;

    // False when name is longer than the record holds.
    bool SetName(std::string_view n);
    // The same call as a full record, as AnalyticsService::Send would make it.
    AnalyticsCall ToCall() const;
};

class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    // Must not block on I/O.
    virtual void Write(const AnalyticsCall& call) = 0;
    // The same for a fixed record; a backend that keeps such records takes them without the heap.
    virtual void WriteFlat(const FlatAnalyticsCall& call) { Write(call.ToCall()); }
    // A problem the backend met since the last call (empty when none); read on the engine thread.
    virtual std::string TakeError() { return {}; }
    // Starts writing what is buffered without waiting for it (the game is being paused).
    virtual void RequestFlush() {}
    // Returns once what is buffered is written or has failed to be (the game is quitting).
    virtual void Flush() {}
    // Calls not yet delivered.
    virtual size_t buffered() { return 0; }
};

class RecordingAnalytics : public AnalyticsBackend {
public:
    void Write(const AnalyticsCall& call) override { calls.push_back(call); }
    std::vector<AnalyticsCall> calls;
};

// One JSON object a line: {"time":..,"service":..,"call":..,"args":{..}}. Lines are buffered and
// written by a writer thread when enough are waiting, when a flush is asked for, every few seconds
// and on destruction. A failed write keeps its lines (and cuts off any torn line it left) for the
// next attempt; only when the buffer is over its bound are the oldest lines given up, and counted.
// The file is rotated at a size, keeping one old file. The buffer is a ring made at construction:
// fixed records wait in it as they are and are made lines by the writer thread.
class JsonLinesAnalytics : public AnalyticsBackend {
public:
    struct Options {
        size_t batchLines = 64;  // this many waiting lines start a write
        std::chrono::milliseconds interval{2000};
        size_t maxBufferedLines = 10000;
        // A line that would take the file past this size first moves it to "<file>.1" (over the
        // older one), so the calls of a long-lived install take at most twice this on disk.
        size_t maxFileBytes = 4 << 20;
    };

    explicit JsonLinesAnalytics(std::filesystem::path file) : JsonLinesAnalytics(file, Options{}) {}
    JsonLinesAnalytics(std::filesystem::path file, Options options);
    // Makes a last attempt to write what is still buffered, then stops the writer.
    ~JsonLinesAnalytics() override;

    void Write(const AnalyticsCall& call) override;
    void WriteFlat(const FlatAnalyticsCall& call) override;
    std::string TakeError() override;
    void RequestFlush() override;
    void Flush() override;
    const std::filesystem::path& path() const { return path_; }
    // Lines not yet on disk.
    size_t buffered() override;

    static std::string ToLine(const AnalyticsCall& call);

private:
    // A waiting call: a fixed record, or a line made already.
    struct Entry {
        bool flat = false;
        FlatAnalyticsCall record;
        std::string line;
    };
    // Under the lock. A call past the bound gives up the oldest (counted); null when the bound
    // is 0 and the call itself is given up.
    Entry* PushBack();
    void PushFront(std::string line);
    void Run();
    // Appends lines to the file; returns how many were written whole, and the failure if any.
    size_t Append(const std::vector<std::string>& lines, std::string& failure) const;
    // Moves the full file to "<file>.1" and opens a new one; the new descriptor, or -1.
    int Rotate(int fd, std::string& failure) const;

    std::filesystem::path path_;
    Options options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::vector<Entry> ring_;  // maxBufferedLines slots
    size_t head_ = 0;          // the oldest waiting call
    size_t count_ = 0;
    std::string error_;
    size_t dropped_ = 0;        // lines given up since the last report
    bool reported_ = false;     // one error line per failure streak
    uint64_t flushWanted_ = 0;  // flush requests made
    uint64_t flushDone_ = 0;    // flush requests served by a finished attempt
    bool stop_ = false;
    std::thread writer_;
};

}  // namespace engine
