// The map limits update on an image of the game's size: the first one verifies every stock site
// and installs the search code, a repeated one gives the earlier pools back first. Both locate
// the ID tables' sites by scanning the windows' bytes.
#include <benchmark/benchmark.h>

#include "opened_image.h"
#include "patches/map_limits.h"

namespace {

using namespace quindle;

void BM_PatchMapLimitsFirst(benchmark::State& state) {
    const ExecutableImage opened = bench::OpenedGameSizedImage();
    for (auto _ : state) {
        state.PauseTiming();
        ExecutableImage image = opened;
        state.ResumeTiming();
        PatchMapLimits(image, 10000, 500, 2000, 20000, 5000);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_PatchMapLimitsFirst)->Unit(benchmark::kMillisecond);

void BM_PatchMapLimitsRepeated(benchmark::State& state) {
    ExecutableImage image = bench::OpenedGameSizedImage();
    PatchMapLimits(image, 10000, 500, 2000, 20000, 5000);
    for (auto _ : state) {
        PatchMapLimits(image, 12000, 600, 3000, 22000, 6000);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_PatchMapLimitsRepeated)->Unit(benchmark::kMillisecond);

}  // namespace
