// Information, warning and error lines. Lines go to every installed sink; the
// default sink writes to stderr. Tests install a capturing sink to read lines back.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* ToString(LogLevel level);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }
    static void Write(LogLevel level, std::string_view line);

    // Replaces the sink; an empty sink restores the default (stderr).
    static void SetSink(Sink sink);
    // Lines below this level are dropped (default: everything is written).
    static void SetMinimumLevel(LogLevel level);
};

// Captures every line written while it lives (and still forwards nothing), for tests.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return m_lines; }
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear() { m_lines.clear(); }

private:
    std::vector<Line> m_lines;
};

// Replaces the first "{0}" of a format with a value.
std::string Format(std::string_view format, std::string_view value);

} // namespace engine
