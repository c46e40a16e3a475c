// Any bytes fitted as a paths.ipl, with any multiplier and world extent the executable could
// hold (NaN, infinities and zero included): the fitting ends in one of its outcomes, writes
// exactly what its first, string-by-string form writes, and the file it writes reads back as
// lines that are written the same way again.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "gamedata/paths_ipl.h"
#include "support/reference_paths_fit.h"

using namespace quindle;

namespace {

// Half the time any bit pattern, half the time a value of the size the game uses.
float AnyFloat(FuzzedDataProvider& input, float typical) {
    if (input.ConsumeBool()) return std::bit_cast<float>(input.ConsumeIntegral<std::uint32_t>());
    return input.ConsumeFloatingPointInRange<float>(-typical, 4 * typical);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const float multiplier = AnyFloat(input, 1.0f / 16);
    const float extent = AnyFloat(input, 4000.0f);
    const std::vector<std::uint8_t> file = input.ConsumeRemainingBytes<std::uint8_t>();

    // The window's separator may be a comma: then rescaled coordinates are quoted.
    for (const char separator : {kPathsDecimalSeparator, ','}) {
        const PathsFit fit = FitPathLines(file, multiplier, extent, separator);
        QUINDLE_FUZZ_CHECK(test::SameFit(fit, test::ReferenceFitPathLines(file, multiplier, extent, separator)));
        if (fit.outcome == PathsOutcome::Fitted) QUINDLE_FUZZ_CHECK(JoinPathLines(fit.Lines()) == fit.bytes);
        if (fit.outcome == PathsOutcome::NoLines) QUINDLE_FUZZ_CHECK(!HasPathLines(file));
    }
    return 0;
}
