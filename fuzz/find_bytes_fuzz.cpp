// The fast searches must agree with their matching rule walked byte by byte, on any image
// and any pattern (the boundary patch's hit numbers depend on that rule).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "pe/image.h"
#include "support/reference_search.h"

using namespace quindle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Short patterns over a small alphabet meet the most partial matches.
    const auto patternLength = input.ConsumeIntegralInRange<std::size_t>(0, 12);
    const bool smallAlphabet = input.ConsumeBool();
    auto pattern = input.ConsumeBytes<std::uint8_t>(patternLength);
    auto bytes = input.ConsumeRemainingBytes<std::uint8_t>();
    if (smallAlphabet) {
        for (auto& b : pattern) b &= 3;
        for (auto& b : bytes) b &= 3;
    }
    const ExecutableImage image(bytes);

    const auto expected = test::FindAllBytesByteByByte(bytes, pattern);
    QUINDLE_FUZZ_CHECK(image.FindAllBytes(pattern) == expected);
    QUINDLE_FUZZ_CHECK(image.FindBytes(pattern) == (expected.empty() ? -1 : expected.front()));
    if (pattern.size() == 8) {
        const auto le = [&](std::size_t at) {
            return static_cast<std::int32_t>(pattern[at] | pattern[at + 1] << 8 | pattern[at + 2] << 16 |
                                             std::uint32_t{pattern[at + 3]} << 24);
        };
        QUINDLE_FUZZ_CHECK(image.FindIntPair(le(0), le(4)) == image.FindBytes(pattern));
    }
    return 0;
}
