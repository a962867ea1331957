/*
 * Builds the admin page as one HTML string with inline SVG bar charts, using no scripts or outside
 * resources. Render() writes the head and a summary line, then appends one BarChart() per figure;
 * counts keyed by number pass through Spread() first to get text labels. Titles and labels go
 * through Escape() before they enter the markup, and any new text added to the page needs the
 * same.
 */
#include "server/AdminPage.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>

namespace server {

namespace {

// The map's order puts the bars in ascending numeric order. A value missing from the map gets no
// bar, so neighbouring bars need not be consecutive numbers.
std::vector<std::pair<std::string, std::int64_t>> Spread(const std::map<std::int64_t, std::int64_t>& counts) {
    std::vector<std::pair<std::string, std::int64_t>> bars;
    for (const auto& [value, count] : counts)
        bars.emplace_back(std::to_string(value), count);
    return bars;
}

} // namespace

// Works in one pass over the input, so the & of an entity just written is not escaped again. Other
// bytes, UTF-8 included, pass through unchanged.
std::string AdminPage::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string AdminPage::BarChart(std::string_view title, const std::vector<std::pair<std::string, std::int64_t>>& bars,
                                bool horizontal) {
    // Starting at 1 avoids a division by zero when every count is 0.
    std::int64_t top = 1;
    for (const auto& bar : bars)
        top = std::max(top, bar.second);
    std::string svg = fmt::format("<h2>{}</h2>\n", Escape(title));
    if (bars.empty()) return svg + "<p class=\"none\">no data yet</p>\n";
    constexpr int Width = 640;
    if (horizontal) {
        constexpr int Row = 22, Label = 220;
        const int height = static_cast<int>(bars.size()) * Row + 4;
        svg += fmt::format("<svg width=\"{}\" height=\"{}\" role=\"img\">\n", Width, height);
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const int y = static_cast<int>(i) * Row;
            // The longest bar gets 640 - 220 - 60 = 360 pixels, the 60 leaving room for the count
            // behind it. A count of 5 with a top of 10 gives 360 * 5 / 10 = 180; dividing first
            // would give 0.
            const int w = static_cast<int>((Width - Label - 60) * bars[i].second / top);
            svg += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>"
                               "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>"
                               "<text x=\"{}\" y=\"{}\">{}</text>\n",
                               Label - 6, y + 15, Escape(bars[i].first), Label, y + 3, std::max(1, w), Row - 6,
                               Label + w + 4, y + 15, bars[i].second);
        }
    } else {
        constexpr int Height = 200, Base = 170;
        // 30 bars get 620 / 30 = 20 pixels each. 200 bars would get 3, so the minimum of 4 applies
        // and the drawing widens to 200 * 4 + 20 = 820.
        const int slot = std::max(4, (Width - 20) / static_cast<int>(bars.size()));
        svg += fmt::format("<svg width=\"{}\" height=\"{}\" role=\"img\">\n",
                           std::max(Width, slot * static_cast<int>(bars.size()) + 20), Height);
        // Thins out the axis labels: 30 bars are labelled at every third, fewer than 20 at each
        // one.
        const std::size_t labelEvery = std::max<std::size_t>(1, bars.size() / 10);
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const int x = 10 + static_cast<int>(i) * slot;
            // SVG's y grows downwards, so a bar starts at Base - h; the tallest, 150 pixels,
            // starts at 20.
            const int h = static_cast<int>((Base - 20) * bars[i].second / top);
            svg += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"><title>{}: {}</title></rect>\n",
                               x, Base - h, std::max(2, slot - 4), std::max(1, h), Escape(bars[i].first),
                               bars[i].second);
            if (i % labelEvery == 0)
                svg += fmt::format("<text x=\"{}\" y=\"{}\" class=\"axis\">{}</text>\n", x, Base + 16,
                                   Escape(bars[i].first));
        }
    }
    return svg + "</svg>\n";
}

std::string AdminPage::Render(const Stats& stats, std::int64_t nowMs) {
    std::string html = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Egg Tower admin</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>
body { font: 15px system-ui, sans-serif; margin: 2em; color: #3b2a1a; background: #fff8e8; }
h1 { color: #c0661a; } h2 { margin-top: 1.6em; font-size: 1.1em; }
rect { fill: #f0a030; } text { font-size: 12px; fill: #3b2a1a; } .axis { font-size: 10px; }
.none { color: #998; }
</style></head><body>
<h1>Egg Tower</h1>
)";
    // The 30 days are only wording: nothing here filters by date, so the text must match the
    // period `stats` was gathered for.
    html += fmt::format("<p>{} players, {} analytics events. Figures of the last 30 days, as of {:%Y-%m-%d %H:%M} UTC.</p>\n",
                        stats.players, stats.events,
                        std::chrono::sys_seconds(std::chrono::seconds(nowMs / 1000)));
    html += BarChart("New players per day", stats.playersPerDay, false);
    html += BarChart("Sessions per day", stats.sessionsPerDay, false);
    html += BarChart("Events by id", stats.eventsById, true);
    html += BarChart("Players by level", Spread(stats.playersByLevel), false);
    html += BarChart("Players by floors", Spread(stats.playersByFloors), false);
    return html + "</body></html>\n";
}

} // namespace server
