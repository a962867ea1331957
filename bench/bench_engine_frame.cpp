// Cost of a steady engine frame: 2,000 active objects, each with a per-frame component
// and a NavAgent walking over one large NavSurface to random points (a new one each
// time it arrives). Reports nanoseconds per object per frame and heap allocations per
// frame, counted through a replaced global operator new (goals: <= 100 ns, 0), for the
// frame's Tick alone and for Tick plus Draw with every object drawn as a small picture.
#include "engine/app/Random.h"
#include "engine/loop/Engine.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavSurface.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawContext.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include "bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

namespace {


constexpr int kObjects = 2000;
constexpr int kPens = 20;        // the objects live in pens of 100, under the ground that carries the surface
constexpr float kHalfSize = 100; // the surface spans -100..100 in x and z
constexpr float kFrameDelta = 1.0f / 60.0f;

// The per-frame component: reads its position (as a label or a sorter would) and sends
// its agent somewhere new when it has arrived.
class Walker : public engine::Behaviour<Walker> {
public:
    void Awake() override { m_agent = GetComponent<engine::NavAgent>(); }
    void Update() override {
        const engine::Vec3 p = GetTransform().Position();
        m_checksum += p.x + p.z;
        if (m_agent->RemainingDistance() < 0.01f) {
            ++m_arrivals;
            engine::Random& random = GetEngine().GetRandom();
            m_agent->SetDestination(
                {random.Range(-kHalfSize, kHalfSize), 0, random.Range(-kHalfSize, kHalfSize)});
        }
    }
    std::uint64_t Arrivals() const { return m_arrivals; }

private:
    engine::NavAgent* m_agent = nullptr;
    float m_checksum = 0;
    std::uint64_t m_arrivals = 0;
};

// A chicken as the art draws one: a body, and a beak in a turned sub-frame.
void DrawChicken(engine::DrawContext& ctx, engine::Color tint, float) {
    ctx.Ellipse({0, 0}, {0.4f, 0.5f}, tint);
    ctx.Push(engine::Affine2D::Rotate(0.3f));
    ctx.Polygon({{-0.1f, 0.45f}, {0.1f, 0.45f}, {0, 0.65f}}, engine::Color::Hex(0xf0a020));
    ctx.Pop();
}
const engine::VectorSprite kChicken{{-0.4f, -0.5f, 0.8f, 1.15f}, DrawChicken};

struct World {
    explicit World(bool drawn) {
        engine::GameObject& ground = scene.CreateObject("ground");
        ground.AddComponent<engine::NavSurface>().SetSize({2 * kHalfSize, 2 * kHalfSize});
        engine::Random placement(7);
        for (int pen = 0; pen < kPens; ++pen) {
            engine::GameObject& parent =
                scene.CreateObject("pen " + std::to_string(pen), &ground.GetTransform());
            for (int i = 0; i < kObjects / kPens; ++i) {
                engine::GameObject& chicken = scene.CreateObject("chicken", &parent.GetTransform());
                chicken.GetTransform().SetPosition(
                    {placement.Range(-kHalfSize, kHalfSize), 0, placement.Range(-kHalfSize, kHalfSize)});
                chicken.AddComponent<engine::NavAgent>().SetSpeed(placement.Range(1.5f, 4.0f));
                walkers.push_back(&chicken.AddComponent<Walker>());
                if (drawn) chicken.AddComponent<engine::SpriteRenderer>().SetSprite(&kChicken);
            }
        }
        if (drawn) {
            engine::GameObject& camera = scene.CreateObject("camera");
            camera.SetTag("MainCamera");
            camera.GetTransform().SetPosition({0, 50, 0});
            camera.GetTransform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
            camera.AddComponent<engine::Camera>().SetOrthographicSize(kHalfSize);
            // An interface over it: a label and a radial progress ring.
            engine::GameObject& canvas = scene.CreateObject("canvas");
            canvas.AddComponent<engine::Canvas>();
            engine::GameObject& label = scene.CreateObject("label", &canvas.GetTransform());
            label.AddComponent<engine::RectTransform>().Place({0.5f, 1}, {0, -100}, {600, 100});
            label.AddComponent<engine::Text>().SetText("1,234,567 eggs");
            engine::GameObject& ring = scene.CreateObject("ring", &canvas.GetTransform());
            ring.AddComponent<engine::RectTransform>().Place({0.5f, 0}, {0, 200}, {160, 160});
            auto& image = ring.AddComponent<engine::Image>();
            image.SetFillMethod(engine::FillMethod::Radial);
            image.SetFillAmount(0.6f);
        }
        scene.Load();
        // Past the first frames (starts, first destinations) and long enough for every
        // buffer to reach its steady size.
        for (int i = 0; i < 600; ++i)
            Frame(drawn);
    }
    void Frame(bool drawn) {
        engine.Tick(kFrameDelta);
        if (drawn) engine.Draw(list);
    }
    std::uint64_t Arrivals() const {
        std::uint64_t n = 0;
        for (const Walker* w : walkers)
            n += w->Arrivals();
        return n;
    }

    engine::Engine engine;
    engine::Scene scene{engine};
    std::vector<Walker*> walkers;
    engine::DrawList list;
};

void RunFrames(benchmark::State& state, bool drawn) {
    World world(drawn);
    const std::uint64_t arrivalsBefore = world.Arrivals();
    const std::uint64_t allocationsBefore = bench::allocations;
    for (auto _ : state) {
        world.Frame(drawn);
        benchmark::ClobberMemory();
    }
    const std::uint64_t allocations = bench::allocations - allocationsBefore;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["arrivals_per_frame"] = benchmark::Counter(
        static_cast<double>(world.Arrivals() - arrivalsBefore), benchmark::Counter::kAvgIterations);
    if (drawn) state.counters["draw_commands"] = static_cast<double>(world.list.Commands().size());
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_EngineFrame(benchmark::State& state) {
    RunFrames(state, false);
}
void BM_EngineFrameDrawn(benchmark::State& state) {
    RunFrames(state, true);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrameDrawn)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per frame and allocations so that main can print the figures.
class FrameReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double nsPerFrame = 0;
        double allocsPerFrame = 0;
        bool fromMedian = false;
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // A single run, or the median of repetitions (--benchmark_repetitions=N).
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            Figures& f = m_figures[run.run_name.function_name];
            if (f.fromMedian && !median) continue;
            f.fromMedian = median;
            f.nsPerFrame = run.GetAdjustedRealTime() * 1000; // the runs report microseconds
            if (auto it = run.counters.find("allocs_per_frame"); it != run.counters.end())
                f.allocsPerFrame = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    const std::map<std::string, Figures>& All() const { return m_figures; }

private:
    std::map<std::string, Figures> m_figures;
};

} // namespace


int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2; // a bad option, as for every program
    FrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const auto& [name, f] : reporter.All())
        std::printf("%s: %.1f ns per object-frame, %.2f heap allocations per frame "
                    "(%d objects; goals: <= 100 ns, 0)\n",
                    name.c_str(), f.nsPerFrame / kObjects, f.allocsPerFrame, kObjects);
    return 0;
}
