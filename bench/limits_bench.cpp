// The small limit groups on an image of the game's size: each update is a few writes, so the
// copy that makes it a transaction is most of what it costs.
#include <benchmark/benchmark.h>

#include "opened_image.h"
#include "patches/node_limits.h"
#include "patches/streaming_memory.h"
#include "patches/test_action.h"

namespace {

using namespace quindle;

// The first update widens the push and moves the code behind it.
void BM_PatchStreamingMemoryFirst(benchmark::State& state) {
    const ExecutableImage opened = bench::OpenedGameSizedImage();
    for (auto _ : state) {
        state.PauseTiming();
        ExecutableImage image = opened;
        state.ResumeTiming();
        PatchStreamingMemory(image, 64);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_PatchStreamingMemoryFirst)->Unit(benchmark::kMicrosecond);

void BM_PatchStreamingMemoryLater(benchmark::State& state) {
    ExecutableImage image = bench::OpenedGameSizedImage();
    PatchStreamingMemory(image, 64);
    for (auto _ : state) {
        PatchStreamingMemory(image, 128);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_PatchStreamingMemoryLater)->Unit(benchmark::kMicrosecond);

void BM_WriteNodeLimits(benchmark::State& state) {
    ExecutableImage image = bench::OpenedGameSizedImage();
    for (auto _ : state) {
        WriteNodeLimits(image, {60000, 4000, 5000, 600});
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_WriteNodeLimits)->Unit(benchmark::kMicrosecond);

void BM_RunTestAction(benchmark::State& state) {
    const ExecutableImage opened = bench::OpenedGameSizedImage();
    for (auto _ : state) {
        state.PauseTiming();
        ExecutableImage image = opened;
        state.ResumeTiming();
        RunTestAction(image);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_RunTestAction)->Unit(benchmark::kMicrosecond);

}  // namespace
