// The small limit groups on an image of the game's size: each update is a few writes, so the
// copy that makes it a transaction is most of what it costs.
#include <benchmark/benchmark.h>

#include "core/node_limits.h"
#include "core/open_sequence.h"
#include "core/streaming_memory.h"
#include "core/test_action.h"
#include "support/image_builder.h"

namespace {

using namespace quindle;

ExecutableImage OpenedStockImage() {
    ExecutableImage image(testing::ImageBuilder({Variant::Reference, kSizeVariantLength, true, true}).Build());
    ReadCurrentValues(image);
    return image;
}

// The first update widens the push and moves the code behind it.
void BM_PatchStreamingMemoryFirst(benchmark::State& state) {
    const ExecutableImage opened = OpenedStockImage();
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
    ExecutableImage image = OpenedStockImage();
    PatchStreamingMemory(image, 64);
    for (auto _ : state) {
        PatchStreamingMemory(image, 128);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_PatchStreamingMemoryLater)->Unit(benchmark::kMicrosecond);

void BM_WriteNodeLimits(benchmark::State& state) {
    ExecutableImage image = OpenedStockImage();
    for (auto _ : state) {
        WriteNodeLimits(image, {60000, 4000, 5000, 600});
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_WriteNodeLimits)->Unit(benchmark::kMicrosecond);

void BM_RunTestAction(benchmark::State& state) {
    const ExecutableImage opened = OpenedStockImage();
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
