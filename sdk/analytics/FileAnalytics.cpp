#include "sdk/analytics/FileAnalytics.h"

#include "engine/app/DataFile.h"
#include "engine/log/JsonLine.h"
#include "engine/log/Log.h"
#include "engine/text/NumberChars.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace sdk {

namespace {

std::chrono::sys_seconds SystemNow() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

// An identifier as it may appear in a log line: printable ASCII kept, every other
// byte as \xNN, cut after the longest well-formed length.
std::string Printable(std::string_view id) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    const auto shown = id.substr(0, Analytics::MaxIdBytes);
    for (const char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += Hex[byte >> 4];
            out += Hex[byte & 0xF];
        }
    }
    if (id.size() > shown.size()) out += "...";
    return out;
}

} // namespace

FileAnalytics::FileAnalytics(std::filesystem::path path, Clock clock)
    : m_path(std::move(path)), m_clock(clock ? std::move(clock) : Clock(SystemNow)) {}

void FileAnalytics::Initialize() {
    EnsureOpen();
}

void FileAnalytics::DesignEvent(std::string_view id) {
    Write(id, nullptr);
}

void FileAnalytics::DesignEvent(std::string_view id, float value) {
    Write(id, &value);
}

bool FileAnalytics::EnsureOpen() {
    if (m_openTried) return !m_broken;
    m_openTried = true;
    std::error_code error;
    if (m_path.has_parent_path()) std::filesystem::create_directories(m_path.parent_path(), error);
    // Opening a FIFO for writing would wait for a reader for good: only a file is appended to.
    if (engine::InspectDataFile(m_path, std::numeric_limits<std::uintmax_t>::max()) == engine::DataFileKind::NotAFile) {
        m_broken = true;
        engine::Log::Warning("FileAnalytics: \"" + m_path.string() + "\" is not a regular file; events are dropped");
        return false;
    }
    m_out.open(m_path, std::ios::out | std::ios::app | std::ios::binary);
    if (!m_out.is_open()) {
        m_broken = true;
        engine::Log::Warning("FileAnalytics: cannot open \"" + m_path.string() + "\"; events are dropped");
        return false;
    }
    return true;
}

void FileAnalytics::Write(std::string_view id, const float* value) {
    if (!IsWellFormedId(id)) {
        engine::Log::Warning("FileAnalytics: dropped an event with a malformed id \"" + Printable(id) + "\"");
        return;
    }
    if (value && !std::isfinite(*value)) {
        // JSON has no NaN or infinity; a line with one would break every reader.
        engine::Log::Warning("FileAnalytics: dropped event \"" + std::string(id) +
                             "\" with a value that is not finite");
        return;
    }
    if (!EnsureOpen()) return;

    engine::Json event;
    event["time"] = m_clock().time_since_epoch().count();
    event["id"] = id;
    if (value) {
        // The float's shortest text read back as a double, so that 0.1f is written "0.1".
        char digits[32];
        // The float's shortest text read back as a double, so that 0.1f is written "0.1".
        char* end = engine::WriteShortest(digits, *value);
        const double shortest =
            engine::ParseDouble(std::string_view(digits, static_cast<size_t>(end - digits))).value_or(*value);
        event["value"] = engine::JsonNumber(shortest);
    }
    const std::string line = engine::JsonLine(event) + '\n';

    m_out.write(line.data(), static_cast<std::streamsize>(line.size()));
    m_out.flush(); // a killed process loses no event already sent
    if (!m_out) {
        m_broken = true;
        m_out.close();
        engine::Log::Warning("FileAnalytics: cannot write to \"" + m_path.string() +
                             "\"; later events are dropped");
    }
}

} // namespace sdk
