// Records a run of the game over time (balance, player level, floors, super eggs) and
// writes it as an SVG chart.
#pragma once
// Private to game/sim: only its own files include this header.

#include <string>
#include <utility>
#include <vector>

namespace game {
class GameSession;
}

namespace game::sim {

class RunPlot {
public:
    explicit RunPlot(std::string file, double sampleEvery = 10) : m_file(std::move(file)), m_every(sampleEvery) {}
    void Sample(double time, game::GameSession& session);
    // How fast the run went up to a game time, in wall seconds per game hour.
    void Pace(double time, double wallSecondsPerGameHour) { m_pace.emplace_back(time, wallSecondsPerGameHour); }
    bool Write() const;

private:
    struct Point {
        double time, balance, level, floors, superEggs;
    };
    std::string m_file;
    double m_every;
    double m_next = 0;
    std::vector<Point> m_points;
    std::vector<std::pair<double, double>> m_pace;
};

} // namespace game::sim
