#pragma once
// Log lines at three levels, sent to the sinks of the current engine (stderr when there is none).
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

// A destination for log lines. Sinks are owned by the engine's LogHub.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

// Writes information to stdout, warnings and errors to stderr.
class ConsoleSink : public LogSink {
public:
    explicit ConsoleSink(LogLevel minimum = LogLevel::Info) : minimum_(minimum) {}
    void Write(LogLevel level, std::string_view text) override;

private:
    LogLevel minimum_;
};

// Keeps every line in order, for tests.
class RecordingSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view text) override;
    const std::vector<LogEntry>& entries() const { return entries_; }
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<LogEntry> entries_;
};

// The set of sinks of one engine.
class LogHub {
public:
    LogHub();
    // The hub owns the sink; the returned pointer lives as long as the hub or until removed.
    template <class S, class... A>
    S& AddSink(A&&... args) {
        auto s = std::make_unique<S>(std::forward<A>(args)...);
        S& ref = *s;
        sinks_.push_back(std::move(s));
        return ref;
    }
    void RemoveSink(LogSink& sink);
    void ClearSinks() { sinks_.clear(); }
    void Write(LogLevel level, std::string_view text);

private:
    std::vector<std::unique_ptr<LogSink>> sinks_;
};

class Log {
public:
    static void Write(LogLevel level, std::string_view text);
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... args) {
        Write(LogLevel::Info, fmt::format(f, std::forward<A>(args)...));
    }
    template <class... A>
    static void Warning(fmt::format_string<A...> f, A&&... args) {
        Write(LogLevel::Warning, fmt::format(f, std::forward<A>(args)...));
    }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... args) {
        Write(LogLevel::Error, fmt::format(f, std::forward<A>(args)...));
    }
};

}  // namespace engine
