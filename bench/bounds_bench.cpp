// The boundary update on an image of the game's size: the first one redirects the grid
// instructions (58 searches, through the offsets of their first byte), later ones only write
// values. Compare with BM_MemchrPass: the first update should cost at most about 70 of those.
#include <benchmark/benchmark.h>

#include "opened_image.h"
#include "patches/bounds.h"

namespace {

using namespace quindle;

void BM_WriteBoundsFirst(benchmark::State& state) {
    const ExecutableImage opened = bench::OpenedGameSizedImage();
    for (auto _ : state) {
        state.PauseTiming();
        ExecutableImage image = opened;
        state.ResumeTiming();
        WriteBounds(image, 4000, -4000, 3000, -3000, 500);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_WriteBoundsFirst)->Unit(benchmark::kMillisecond);

void BM_WriteBoundsLater(benchmark::State& state) {
    ExecutableImage image = bench::OpenedGameSizedImage();
    WriteBounds(image, 4000, -4000, 3000, -3000, 500);
    for (auto _ : state) {
        WriteBounds(image, 5000, -5000, 5000, -5000, 600);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_WriteBoundsLater)->Unit(benchmark::kMillisecond);

}  // namespace
