/*
 * Sends each log line to one process-wide sink, or to stderr when none is set. The sink, the
 * minimum level and the mutex that guards both are function-local statics, built on first use, so
 * even static initialisers can log. LogCapture installs itself as that sink and keeps the lines in
 * memory.
 */
#include "engine/log/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {

namespace {
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
LogLevel& MinimumLevel() {
    static LogLevel level = LogLevel::Info;
    return level;
}
} // namespace

const char* ToString(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view line) {
    // Logging may come from any thread (a failing outside SDK), so the sink is guarded.
    std::lock_guard lock(SinkMutex());
    // The level is checked before the sink is chosen, so a capturing sink misses the dropped lines
    // too.
    if (level < MinimumLevel()) return;
    if (auto& sink = CurrentSink()) {
        // The sink runs with the mutex held. It must not call Log itself, because std::mutex is
        // not recursive.
        sink(level, line);
        return;
    }
    // A string_view need not end in a null character, hence the explicit length.
    std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(line.size()), line.data());
}

void Log::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    CurrentSink() = std::move(sink);
}

void Log::SetMinimumLevel(LogLevel level) {
    std::lock_guard lock(SinkMutex());
    MinimumLevel() = level;
}

LogCapture::LogCapture() {
    Log::SetSink([this](LogLevel level, std::string_view text) { m_lines.push_back({level, std::string(text)}); });
}

// Restores the stderr default, not the sink that was set before the capture.
LogCapture::~LogCapture() { Log::SetSink({}); }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

// Counts lines, not occurrences: a line that holds the text twice adds one.
int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (const auto& line : m_lines)
        if (line.text.find(text) != std::string::npos) ++n;
    return n;
}

std::string Format(std::string_view format, std::string_view value) {
    std::string out(format);
    // Only the first marker is replaced: "{0} of {0}" with "3" gives "3 of {0}".
    if (auto at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, value);
    return out;
}

} // namespace engine
