/*
 * Collects samples of a running game and draws them as four stacked SVG panels that share one time
 * axis. Sample() may be called every frame and thins the calls itself; Write() then scales each
 * series to its own range and writes the whole chart in one go. With no samples it still produces
 * a chart, with empty panels.
 */
#include "platform/headless/RunPlot.h"

#include "engine/log/Log.h"
#include "game/core/GameController.h"
#include "game/production/FloorManager.h"
#include "game/scene/GameSession.h"
#include "game/selling/PlayerLevel.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace platform {

void RunPlot::Sample(double time, game::GameSession& session) {
    if (time < m_next) return;
    // The next sample counts from this call's time: one at 10.02 with a step of 10 puts the next
    // at 20.02 or later. It is set before the object check, so a call without the objects also
    // uses up its turn.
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
        double Point::*field;
        bool logScale;
    };
    const Series series[] = {{"Balance (log10 $)", "#e6a100", &Point::balance, true},
                             {"Player level", "#2e7d32", &Point::level, false},
                             {"Floors", "#1565c0", &Point::floors, false},
                             {"Super eggs", "#8e24aa", &Point::superEggs, false}};
    const int height = margin + 4 * (panel + 40);
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"13\">\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"#fffdf5\"/>\n";
    // At least 1, as the x positions divide by it.
    double tMax = m_points.empty() ? 1 : std::max(1.0, m_points.back().time);
    svg << "<text x=\"" << margin << "\" y=\"30\" font-size=\"18\" font-weight=\"bold\">Egg Tower autoplay, "
        << std::lround(tMax / 60) << " minutes of game time</text>\n";
    for (int i = 0; i < 4; ++i) {
        const Series& s = series[i];
        int top = margin + i * (panel + 40);
        // A linear series starts its minimum at 0 so that its panel includes zero; the log series
        // starts from a huge value and takes its lowest sample instead.
        double vMax = 1e-9, vMin = s.logScale ? 1e30 : 0;
        // Amounts below 1 count as 1, which keeps the logarithm at 0 or above: 1000 plots as 3.
        auto value = [&](const Point& p) { return s.logScale ? std::log10(std::max(1.0, p.*s.field)) : p.*s.field; };
        for (const Point& p : m_points) {
            vMax = std::max(vMax, value(p));
            vMin = std::min(vMin, value(p));
        }
        // A log series with no samples or with a constant value has no range; starting it from 0
        // keeps the divisor below from being zero.
        if (vMin >= vMax) vMin = 0;
        if (vMax <= vMin) vMax = vMin + 1;
        svg << "<text x=\"" << margin << "\" y=\"" << top - 6 << "\" fill=\"" << s.color << "\" font-weight=\"bold\">"
            << s.name << "</text>\n";
        svg << "<rect x=\"" << margin << "\" y=\"" << top << "\" width=\"" << width - 2 * margin << "\" height=\"" << panel
            << "\" fill=\"none\" stroke=\"#ccc\"/>\n";
        svg << "<text x=\"" << margin - 8 << "\" y=\"" << top + 12 << "\" text-anchor=\"end\">" << std::lround(vMax)
            << "</text><text x=\"" << margin - 8 << "\" y=\"" << top + panel << "\" text-anchor=\"end\">"
            << std::lround(vMin) << "</text>\n";
        svg << "<polyline fill=\"none\" stroke=\"" << s.color << "\" stroke-width=\"2\" points=\"";
        for (const Point& p : m_points) {
            double x = margin + (width - 2 * margin) * p.time / tMax;
            // SVG y grows downwards, so the lowest value sits at top + panel and the highest at
            // top.
            double y = top + panel - panel * (value(p) - vMin) / (vMax - vMin);
            svg << x << ',' << y << ' ';
        }
        svg << "\"/>\n";
    }
    svg << "<text x=\"" << width / 2 << "\" y=\"" << height - 12 << "\" text-anchor=\"middle\">game time (minutes, 0 to "
        << std::lround(tMax / 60) << ")</text>\n</svg>\n";
    std::ofstream out(m_file);
    if (!out) {
        engine::Log::Warning("Cannot write the plot to " + m_file);
        return false;
    }
    out << svg.str();
    return static_cast<bool>(out);
}

} // namespace platform
