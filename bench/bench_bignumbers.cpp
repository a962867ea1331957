// Cost of the money label text: BigNumbers::Get(value, 1000000) next to std::to_chars of the same
// doubles, and the heap allocations per call (none while the text fits the string's own storage).
#include "game/core/BigNumbers.h"

#include "bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {


constexpr std::size_t kValueCount = 4096;

// Log-uniform from 1 to 10^180, plus a few exact zeros: every suffix and the grouped form below 10^6.
const std::array<double, kValueCount>& Values() {
    static const std::array<double, kValueCount> values = [] {
        std::array<double, kValueCount> filled{};
        std::mt19937_64 random(12345);
        std::uniform_real_distribution<double> exponent(0.0, 180.0);
        for (std::size_t i = 0; i < filled.size(); ++i)
            filled[i] = i % 512 == 0 ? 0.0 : std::pow(10.0, exponent(random));
        return filled;
    }();
    return values;
}

void BM_BigNumbersGet(benchmark::State& state) {
    const auto& values = Values();
    std::size_t i = 0;
    const std::uint64_t allocationsBefore = bench::allocations;
    for (auto _ : state) {
        std::string text = game::BigNumbers::Get(values[i], 1000000);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
        i = (i + 1) % kValueCount;
    }
    const std::uint64_t allocations = bench::allocations - allocationsBefore;
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BigNumbersGet);

void BM_ToChars(benchmark::State& state) {
    const auto& values = Values();
    std::size_t i = 0;
    char buffer[32];
    const std::uint64_t allocationsBefore = bench::allocations;
    for (auto _ : state) {
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), values[i]);
        benchmark::DoNotOptimize(result.ptr);
        benchmark::ClobberMemory();
        i = (i + 1) % kValueCount;
    }
    const std::uint64_t allocations = bench::allocations - allocationsBefore;
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToChars);

// The integer variant, for comparison: a few integer divisions by 1000.
void BM_BigNumbersGetUInt64(benchmark::State& state) {
    const auto& values = Values();
    std::size_t i = 0;
    for (auto _ : state) {
        const double value = values[i];
        std::string text = game::BigNumbers::Get(static_cast<std::uint64_t>(value < 1e19 ? value : 1e19));
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
        i = (i + 1) % kValueCount;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BigNumbersGetUInt64);

// Keeps every repetition's CPU time per iteration so that main can print the medians
// and their ratio (with --benchmark_repetitions=N, one slow repetition does not decide it).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration)
                m_nsPerCall[run.benchmark_name()].push_back(run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The median of the repetitions of a benchmark, or nothing when it did not run.
    std::optional<double> MedianNsPerCall(const std::string& name) const {
        const auto found = m_nsPerCall.find(name);
        if (found == m_nsPerCall.end() || found->second.empty()) return std::nullopt;
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        const std::size_t n = times.size();
        return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> m_nsPerCall;
};

} // namespace

// Counting only: every allocation still goes to malloc and every release to free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

int main(int argc, char** argv) {
    Values(); // built before any timing
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2; // a bad option, as for every program
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto get = reporter.MedianNsPerCall("BM_BigNumbersGet");
    const auto toChars = reporter.MedianNsPerCall("BM_ToChars");
    if (get && toChars && *toChars > 0) {
        std::printf("BigNumbers::Get %.1f ns/call, std::to_chars %.1f ns/call (medians), ratio %.2f "
                    "(goal: <= 150 ns, <= 4)\n",
                    *get, *toChars, *get / *toChars);
    }
    return 0;
}
