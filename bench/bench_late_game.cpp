// The late game, headless: 30 floors at level 300 (930 chickens) and trucks on the
// road. Reports microseconds per frame (update only, no drawing) and heap
// allocations per steady frame.
//   build/release/bench/bench_late_game
#include "engine/scene/GameObject.h"
#include "game/core/SaveKeys.h"
#include "game/scene/GameSession.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sdk/ads/ScriptedAdNetwork.h"
#include "sdk/backend/ScriptedBackend.h"

#include "bench/AllocationCounter.h"

#include <benchmark/benchmark.h>


namespace {

struct LateGame {
    platform::HeadlessPlatform platform;
    sdk::ScriptedBackend backend{platform.GetEngine().Queue()};
    std::unique_ptr<game::GameSession> session;

    LateGame() {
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

} // namespace

BENCHMARK_MAIN();
