// The open sequence and the pattern search on an image of the game's size (about 4.4 MB).
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

#include "patches/open_sequence.h"
#include "support/image_builder.h"

namespace {

using namespace quindle;

const std::vector<std::uint8_t>& GameSizedImage() {
    static const auto bytes =
        test::ImageBuilder({.variant = Variant::Reference, .fileSize = kSizeVariantLength, .noise = true}).Build();
    return bytes;
}

// A grid-conversion multiply, fmul dword [0x686B9C].
constexpr std::array<std::uint8_t, 6> kInstruction{0xD8, 0x0D, 0x9C, 0x6B, 0x68, 0x00};

void BM_OpenSequence(benchmark::State& state) {
    for (auto _ : state) {
        ExecutableImage image(GameSizedImage());
        benchmark::DoNotOptimize(ReadCurrentValues(image));
    }
}
BENCHMARK(BM_OpenSequence)->Unit(benchmark::kMicrosecond);

void BM_FindAllBytes(benchmark::State& state) {
    const ExecutableImage image(GameSizedImage());
    for (auto _ : state) benchmark::DoNotOptimize(image.FindAllBytes(kInstruction));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * image.GetImageSize());
}
BENCHMARK(BM_FindAllBytes)->Unit(benchmark::kMicrosecond);

// The floor: one memchr pass for the instruction's first byte over the same image.
void BM_MemchrPass(benchmark::State& state) {
    const auto& bytes = GameSizedImage();
    for (auto _ : state) {
        std::size_t count = 0;
        const std::uint8_t* at = bytes.data();
        const std::uint8_t* end = bytes.data() + bytes.size();
        while (const void* hit = std::memchr(at, kInstruction[0], static_cast<std::size_t>(end - at))) {
            ++count;
            at = static_cast<const std::uint8_t*>(hit) + 1;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_MemchrPass)->Unit(benchmark::kMicrosecond);

}  // namespace
