// Records a run of the game over time (balance, player level, floors, super eggs) and
// writes it as an SVG chart.
#pragma once

#include <string>
#include <vector>

namespace game {
class GameSession;
}

namespace platform {

class RunPlot {
public:
    explicit RunPlot(std::string file, double sampleEvery = 10) : m_file(std::move(file)), m_every(sampleEvery) {}
    void Sample(double time, game::GameSession& session);
    bool Write() const;

private:
    struct Point {
        double time, balance, level, floors, superEggs;
    };
    std::string m_file;
    double m_every;
    double m_next = 0;
    std::vector<Point> m_points;
};

} // namespace platform
