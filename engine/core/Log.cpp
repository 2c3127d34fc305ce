/*
 * Carries a log line from the static entry point to the current engine's hub, which passes it to
 * its sinks in the order they were added. With no current engine, a temporary console sink prints
 * the line, so logging needs no setup.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Engine.h"

namespace engine {

void ConsoleSink::Write(LogLevel level, std::string_view text) {
    // Relies on LogLevel being declared in rising order of severity.
    if (level < minimum_) return;
    FILE* out = level == LogLevel::Info ? stdout : stderr;
    const char* prefix =
        level == LogLevel::Info ? "" : (level == LogLevel::Warning ? "warning: " : "error: ");
    // A string_view need not end in a null, so the precision bounds the read.
    std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    std::fflush(out);
}

void RecordingSink::Write(LogLevel level, std::string_view text) {
    entries_.push_back({level, std::string(text)});
}

bool RecordingSink::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const LogEntry& e) { return e.level == level && e.text == text; });
}

int RecordingSink::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [&](const LogEntry& e) { return e.level == level; }));
}

LogHub::LogHub() = default;

void LogHub::RemoveSink(LogSink& sink) {
    // Erasing destroys the sink, so the caller's reference dangles afterwards.
    std::erase_if(sinks_, [&](const std::unique_ptr<LogSink>& s) { return s.get() == &sink; });
}

void LogHub::Write(LogLevel level, std::string_view text) {
    for (auto& s : sinks_) s->Write(level, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    if (Engine* e = Engine::CurrentOrNull()) {
        e->log.Write(level, text);
        return;
    }
    ConsoleSink(LogLevel::Info).Write(level, text);
}

}  // namespace engine
