// A soak run, not a test: days of autoplay from a new game with ads on (videos watched to
// the end, interstitials shown and closed), through the scenario runner as a designer
// would run it. After each simulated day it prints the wall time so far, the peak and
// current memory, and the invariants: a finite balance, eggs conserved (produced = in the
// depot + on the road + sold), and pools that stay bounded. Exits 1 when an invariant breaks.
//
//   build/release/bench/soak_autoplay [--days 30] [--fps 10]
#include "engine/log/Log.h"
#include "game/core/Settings.h"
#include "game/sim/ScenarioRunner.h"
#include "platform/posix/SodiumAuthenticator.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

long CurrentRssKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Watch {
    std::FILE* out;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool broken = false;
    long firstDayRss = 0;
    std::size_t firstDayObjects = 0;

    void Day(const nlohmann::json& d) {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double balance = d["balance"].get<double>();
        const double produced = d["eggsProduced"], inDepot = d["eggsInDepot"], onRoad = d["eggsOnRoad"],
                     sold = d["eggsSold"];
        const double drift = std::fabs(produced - (inDepot + onRoad + sold)) / std::max(1.0, produced);
        const std::size_t trucks = d["pools"]["trucks"], objects = d["pools"]["sceneObjects"];
        const long rss = CurrentRssKb();
        if (firstDayRss == 0) {
            firstDayRss = rss;
            firstDayObjects = objects;
        }
        const bool finite = std::isfinite(balance) && std::isfinite(d["lifetimeEarnings"].get<double>());
        const bool conserved = drift < 1e-6; // sums of many doubles round
        // A tower of 36 floors at level 300 with its labels and trucks stays well under this.
        const bool bounded = trucks < 200 && objects < 20000;
        broken = broken || !finite || !conserved || !bounded;
        std::fprintf(out,
                     "%-7s wall %7.1f s  peak %6ld KB  rss %6ld KB  balance %-10s %s  eggs %s (drift %.1e)  "
                     "pools trucks %zu objects %zu %s  floors %zu  level %d  super eggs %g\n",
                     d.value("tag", "").c_str(), wall, PeakRssKb(), rss,
                     fmt::format("{:.3g}", balance).c_str(), finite ? "finite" : "NOT FINITE",
                     conserved ? "conserved" : "NOT CONSERVED", drift, trucks, objects,
                     bounded ? "bounded" : "NOT BOUNDED", d["floors"].size(),
                     d["playerLevel"]["level"].get<int>(), d["superEggs"].get<double>());
        std::fflush(out);
    }
};

} // namespace

int main(int argc, char** argv) {
    CLI::App cli("Days of autoplay with ads on, with wall time, memory and invariants per day");
    int days = 30;
    int fps = 10;
    cli.add_option("--days", days, "simulated days")->check(CLI::Range(1, 365));
    cli.add_option("--fps", fps, "frames per simulated second")->check(CLI::Range(1, 60));
    CLI11_PARSE(cli, argc, argv);

    std::string script = "start\nads auto on\nfps " + std::to_string(fps) + "\n";
    for (int day = 1; day <= days; ++day) script += "autoplay 86400\ndump day-" + std::to_string(day) + "\n";

    // The runner prints each dump on stdout as it is made; a reader reports on it at once.
    std::FILE* report = fdopen(dup(STDOUT_FILENO), "w");
    int pipeFds[2];
    if (!report || pipe(pipeFds) != 0) return 2;
    std::fflush(stdout);
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[1]);
    Watch watch{report};
    std::thread reader([&] {
        std::FILE* in = fdopen(pipeFds[0], "r");
        std::string line;
        for (int c; (c = std::fgetc(in)) != EOF;) {
            if (c != '\n') {
                line.push_back(static_cast<char>(c));
                continue;
            }
            if (!line.empty() && line.front() == '{') watch.Day(nlohmann::json::parse(line));
            line.clear();
        }
        std::fclose(in);
    });

    engine::Log::SetMinimumLevel(engine::LogLevel::Warning); // information lines are many and say little here
    game::sim::ScenarioRunner::Options options;
    options.echoDumps = true;
    game::sim::ScenarioRunner runner(std::make_shared<platform::SodiumAuthenticator>(game::Settings::Get().storeKey),
                                     options);
    const auto result = runner.Run(script);
    std::fflush(stdout);
    std::cout.flush();
    close(STDOUT_FILENO); // the reader sees the end
    reader.join();

    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - watch.start).count();
    if (!result.ok) std::fprintf(report, "the run failed: %s\n", result.error.c_str());
    std::fprintf(report, "%d days at %d fps: wall %.1f s, peak %ld KB; invariants %s\n", days, fps, wall, PeakRssKb(),
                 watch.broken ? "BROKEN" : "held");
    std::fclose(report);
    return result.ok && !watch.broken ? 0 : 1;
}
