#pragma once
// Where analytics calls go: a recorder for tests, or JSON lines appended to a file by a writer
// thread so that the frame never waits on the disk.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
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

class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    // Must not block on I/O.
    virtual void Write(const AnalyticsCall& call) = 0;
    // A problem the backend met since the last call (empty when none); read on the engine thread.
    virtual std::string TakeError() { return {}; }
};

class RecordingAnalytics : public AnalyticsBackend {
public:
    void Write(const AnalyticsCall& call) override { calls.push_back(call); }
    std::vector<AnalyticsCall> calls;
};

// One JSON object a line: {"time":..,"service":..,"call":..,"args":{..}}.
class JsonLinesAnalytics : public AnalyticsBackend {
public:
    explicit JsonLinesAnalytics(std::filesystem::path file);
    // Writes what is still queued, then stops the writer.
    ~JsonLinesAnalytics() override;

    void Write(const AnalyticsCall& call) override;
    std::string TakeError() override;
    // Blocks until everything queued so far is on disk (or failed); for shutdown and tests.
    void Flush();
    const std::filesystem::path& path() const { return path_; }

    static std::string ToLine(const AnalyticsCall& call);

private:
    void Run();

    std::filesystem::path path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::vector<std::string> queue_;
    std::string error_;
    bool reported_ = false;  // one error line per failure streak
    bool busy_ = false;
    bool stop_ = false;
    std::thread writer_;
};

}  // namespace engine
