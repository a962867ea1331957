// The admin page: one HTML document with SVG bar charts drawn here from the storage's
// figures: new players and sessions per day, events by id, and how players spread
// over levels and floors. Every text from the database is escaped for HTML.
#pragma once
// Private to server: only its own files include this header.

#include "server/Storage.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

class AdminPage {
public:
    static std::string Render(const Stats& stats, std::int64_t nowMs);
    // One bar per entry, labelled below (or left of, when `horizontal`).
    static std::string BarChart(std::string_view title,
                                const std::vector<std::pair<std::string, std::int64_t>>& bars, bool horizontal);
    static std::string Escape(std::string_view text);
};

} // namespace server
