// The late game, headless: 30 floors at level 300 (930 chickens) and trucks on the
// road. Reports microseconds per frame (update only, no drawing) and heap
// allocations per steady frame; and, on a phone's screen scrolled to the middle of the
// tower, a frame's update and draw-list fill as the browser's replay gets it (every
// group picture kept), for profiling the fill natively.
//   build/release/bench/bench_late_game [--benchmark_filter=Phone]
#include "engine/scene/GameObject.h"
#include "game/core/SaveKeys.h"
#include "game/scene/GameSession.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sdk/ads/ScriptedAdNetwork.h"
#include "sdk/backend/ScriptedBackend.h"

#include "bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>


namespace {

struct LateGame {
    explicit LateGame(platform::HeadlessPlatform::Options options = {}) : platform(std::move(options)) { Start(); }
    platform::HeadlessPlatform platform;
    sdk::ScriptedBackend backend{platform.GetEngine().Queue()};
    std::unique_ptr<game::GameSession> session;

    void Start() {
        auto& store = platform.Store();
        store.SetInt(game::keys::FloorsAmount, 30);
        for (int i = 1; i <= 30; ++i) store.SetInt(game::keys::Floor(i), 300);
        store.SetInt(game::keys::DepotLevel, 150);
        store.SetInt(game::keys::PlayerLevel, 60);
        game::GameSession::Options o;
        o.ads = std::make_shared<sdk::ScriptedAdNetwork>();
        o.backend = &backend;
        session = std::make_unique<game::GameSession>(platform.GetEngine(), o);
        // Warm up: chickens walking, pools of floating texts grown, trucks on the road.
        platform.Advance(600);
    }
};

void BM_LateGameFrame(benchmark::State& state) {
    LateGame game;
    engine::Engine& engine = game.platform.GetEngine();
    const std::uint64_t before = bench::allocations.load();
    long long frames = 0, framesAllocating = 0;
    for (auto _ : state) {
        const std::uint64_t at = bench::allocations.load();
        engine.Tick(1.0f / 60.0f);
        if (bench::allocations.load() != at) ++framesAllocating;
        ++frames;
    }
    const std::uint64_t allocations = bench::allocations.load() - before;
    // Saves (every 30 s) and the rare growth of a pool allocate; every other frame must not.
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["frames_allocating"] = static_cast<double>(framesAllocating);
    state.counters["frames"] = static_cast<double>(frames);
    std::size_t chickens = 0;
    for (auto* t : game.session->GetScene().Roots()) {
        std::vector<engine::GameObject*> tagged;
        game.session->GetScene().FindGameObjectsWithTag("Chicken", tagged);
        chickens = tagged.size();
        (void)t;
        break;
    }
    state.counters["chickens"] = static_cast<double>(chickens);
}
BENCHMARK(BM_LateGameFrame)->Unit(benchmark::kMicrosecond)->MinTime(3);

// A back end that keeps every group's picture, as the page's replay does once warm.
class AllKept final : public engine::KeptPictures {
public:
    bool Keeps(const engine::DrawCommand& group, float (&box)[4]) const override {
        box[0] = group.x - 20;
        box[1] = group.y - 20;
        box[2] = group.x + 20;
        box[3] = group.y + 20;
        return true;
    }
};

void BM_LateGamePhoneFrame(benchmark::State& state) {
    platform::HeadlessPlatform::Options options;
    options.screenWidth = 780; // 390 x 844 at pixel ratio 2
    options.screenHeight = 1688;
    LateGame game(options);
    // Three upward drags, as a player scrolling into the tower, and the fling dies away.
    for (int drag = 0; drag < 3; ++drag) game.platform.Drag({400, 128}, {400, 1448}, 12);
    game.platform.Advance(2);
    engine::Engine& engine = game.platform.GetEngine();
    engine::DrawList list;
    AllKept kept;
    list.SetKeptPictures(&kept);
    double fillSeconds = 0;
    size_t commands = 0;
    for (auto _ : state) {
        engine.Tick(1.0f / 30.0f);
        const auto start = std::chrono::steady_clock::now();
        engine.Draw(list);
        fillSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        commands = list.Commands().size();
    }
    state.counters["fill_us"] = 1e6 * fillSeconds / static_cast<double>(state.iterations());
    state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_LateGamePhoneFrame)->Unit(benchmark::kMicrosecond)->MinTime(3);

} // namespace

BENCHMARK_MAIN();
