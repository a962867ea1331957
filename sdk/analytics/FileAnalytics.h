// An analytics service that appends each design event to a local file as one JSON
// object per line: {"time":<unix seconds>,"id":"...","value":<float, only when given>}.
#pragma once

#include "sdk/analytics/Analytics.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace sdk {

class FileAnalytics final : public Analytics {
public:
    using Clock = std::function<std::chrono::sys_seconds()>;

    // The file is opened (created with its folders when missing) on Initialize() or on
    // the first event, whichever comes first. An empty clock means the system clock.
    explicit FileAnalytics(std::filesystem::path path, Clock clock = {});

    // Opens the file. Failures are logged as a warning and all events are then dropped;
    // nothing here throws.
    void Initialize() override;
    // Malformed identifiers (see Analytics::IsWellFormedId) and values that are not
    // finite are dropped with one warning each. Every line is flushed as it is written.
    void DesignEvent(std::string_view id) override;
    void DesignEvent(std::string_view id, float value) override;

    const std::filesystem::path& Path() const { return m_path; }

private:
    void Write(std::string_view id, const float* value);
    bool EnsureOpen();

    std::filesystem::path m_path;
    Clock m_clock;
    std::ofstream m_out;
    bool m_openTried = false;
    bool m_broken = false; // opening or a write failed: events are dropped
};

} // namespace sdk
