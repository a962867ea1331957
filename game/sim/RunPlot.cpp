/*
 * Collects samples of a running game and draws them as stacked SVG panels, one per quantity, over
 * a common time axis. Sample and Pace fill two separate lists during the run. Write only reads
 * them, building the whole document anew and replacing the file, so it can be called at any
 * moment, even before the first sample.
 */
#include "game/sim/RunPlot.h"

#include "game/core/GameController.h"
#include "game/production/FloorManager.h"
#include "game/scene/GameSession.h"
#include "game/selling/PlayerLevel.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace game::sim {

void RunPlot::Sample(double time, game::GameSession& session) {
    if (time < m_next) return;
    // Counted from the sample just taken, so samples lie at least m_every apart however long the
    // frames are. It moves on before the check below, so a missing object costs a whole interval
    // rather than a retry on the next frame.
    m_next = time + m_every;
    const auto& o = session.Objects();
    if (!o.gameController || !o.playerLevel || !o.floorManager) return;
    m_points.push_back({time, o.gameController->MoneyAmount(), static_cast<double>(o.playerLevel->CurrentLevel),
                        static_cast<double>(o.floorManager->Floors.size()), o.gameController->SuperEggs.Value()});
}

bool RunPlot::Write() const {
    const int width = 900, panel = 170, margin = 60;
    struct Series {
        const char* name;
        const char* color;
        bool logScale;
        std::vector<std::pair<double, double>> points; // game time, value
    };
    auto of = [&](double Point::*field) {
        std::vector<std::pair<double, double>> out;
        for (const Point& p : m_points) out.emplace_back(p.time, p.*field);
        return out;
    };
    std::vector<Series> series = {{"Balance (log10 $)", "#e6a100", true, of(&Point::balance)},
                                  {"Player level", "#2e7d32", false, of(&Point::level)},
                                  {"Floors", "#1565c0", false, of(&Point::floors)},
                                  {"Super eggs", "#8e24aa", false, of(&Point::superEggs)}};
    if (!m_pace.empty()) series.push_back({"Wall seconds per game hour", "#c62828", false, m_pace});
    const int panels = static_cast<int>(series.size());
    // Four panels of 170 with 40 for each gap give 60 + 4 * 210 = 900; the pace panel makes it
    // 1110.
    const int height = margin + panels * (panel + 40);
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"13\">\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"#fffdf5\"/>\n";
    // At least one second, since each x below is divided by it.
    double tMax = m_points.empty() ? 1 : std::max(1.0, m_points.back().time);
    svg << "<text x=\"" << margin << "\" y=\"30\" font-size=\"18\" font-weight=\"bold\">Egg Tower autoplay, "
        << std::lround(tMax / 60) << " minutes of game time</text>\n";
    for (int i = 0; i < panels; ++i) {
        const Series& s = series[i];
        int top = margin + i * (panel + 40);
        // A linear axis starts at zero; a logarithmic one starts so high that the first point sets
        // its lower end.
        double vMax = 1e-9, vMin = s.logScale ? 1e30 : 0;
        // Amounts below 1 count as 1, which keeps the logarithm at zero or above.
        auto value = [&](double v) { return s.logScale ? std::log10(std::max(1.0, v)) : v; };
        for (const auto& [t, v] : s.points) {
            vMax = std::max(vMax, value(v));
            vMin = std::min(vMin, value(v));
        }
        // A balance that stays at 1000 gives 3 for both ends; dropping the lower one to 0 avoids a
        // division by zero further down.
        if (vMin >= vMax) vMin = 0;
        if (vMax <= vMin) vMax = vMin + 1;
        svg << "<text x=\"" << margin << "\" y=\"" << top - 6 << "\" fill=\"" << s.color << "\" font-weight=\"bold\">"
            << s.name << "</text>\n";
        svg << "<rect x=\"" << margin << "\" y=\"" << top << "\" width=\"" << width - 2 * margin << "\" height=\"" << panel
            << "\" fill=\"none\" stroke=\"#ccc\"/>\n";
        const bool small = vMax < 10;
        auto label = [&](double v) { return small ? std::round(v * 100) / 100 : std::round(v); };
        svg << "<text x=\"" << margin - 8 << "\" y=\"" << top + 12 << "\" text-anchor=\"end\">" << label(vMax)
            << "</text><text x=\"" << margin - 8 << "\" y=\"" << top + panel << "\" text-anchor=\"end\">"
            << label(vMin) << "</text>\n";
        svg << "<polyline fill=\"none\" stroke=\"" << s.color << "\" stroke-width=\"2\" points=\"";
        for (const auto& [t, v] : s.points) {
            double x = margin + (width - 2 * margin) * t / tMax;
            // SVG counts y downwards, so the height is taken off the bottom edge: in the first
            // panel a value halfway up lands at 60 + 170 - 85 = 145.
            double y = top + panel - panel * (value(v) - vMin) / (vMax - vMin);
            svg << x << ',' << y << ' ';
        }
        svg << "\"/>\n";
    }
    // The run's pace as numbers too, for scripts that check it.
    for (const auto& [t, v] : m_pace)
        svg << "<!-- pace: game hour " << t / 3600 << ", " << v << " wall seconds per game hour -->\n";
    svg << "<text x=\"" << width / 2 << "\" y=\"" << height - 12 << "\" text-anchor=\"middle\">game time (minutes, 0 to "
        << std::lround(tMax / 60) << ")</text>\n</svg>\n";
    std::ofstream out(m_file);
    if (!out) return false;
    out << svg.str();
    // Closed by hand so that an error in writing out the last buffered bytes shows in fail().
    out.close();
    return !out.fail();
}

} // namespace game::sim
