// The fitting writes what its first form (tests/support/reference_paths_fit), which went
// through strings and the general number routines line by line, writes: byte for byte, with
// the same outcome, messages and counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/paths_ipl.h"
#include "support/generated_paths.h"
#include "support/paths_samples.h"
#include "support/reference_paths_fit.h"

namespace quindle {
namespace {

void ExpectSameAsReference(const std::vector<std::uint8_t>& file, float multiplier, float extent, char separator) {
    const PathsFit fit = FitPathLines(file, multiplier, extent, separator);
    const PathsFit reference = test::ReferenceFitPathLines(file, multiplier, extent, separator);
    ASSERT_TRUE(test::SameFit(fit, reference))
        << "extent " << extent << " multiplier " << multiplier << " separator '" << separator << "'\n"
        << std::string(fit.bytes.begin(), fit.bytes.end()).substr(0, 2000) << "\nreference:\n"
        << std::string(reference.bytes.begin(), reference.bytes.end()).substr(0, 2000);
}

constexpr float kExtents[] = {4000, 8000, 7777, 3.5f, 123456, 1e-30f};

TEST(FitPathLinesAsTheReference, CommittedFiles) {
    const std::string sample(test::kSamplePaths);
    std::vector<std::string> files{
        sample,
        "#16,00000\r\n1 -1 0 36 \"-1312,5\" 0 0 1 1 0 0 1\r\n",
        "1, -1, 0, 36, -1312, 60, 0, 1, 1, 0, 0, 1\r\n2, 1, 0, 36, north, 60, 0, 1, 1, 0, 0, 1\r\n",
        "#16\r\n0,0,0, 1234.56789, -0.000123456789, 9.99999999, 0,0,0,0,0,0\r\n",
        "#16\r\n1,,0,36,-1312,60,\"a b\",1,1,0,0,\r\n1 2 3 1e300 5 6 7 8 9 10 11 12\r\n",
        // Fields that end where the file ends, the last one empty after a comma.
        "#16\r\n1,-1,0,36,-1312,60,0,1,1,0,0,",
        "#16\r\n1,-1,0,36,-1312,6",
        "1 2 3 4 5 6 7 8 9 10 11 0",
    };
    // Node lines so short that the fitted file is more than twice their size: the output outgrows
    // the room it was given at first, and must keep every line written before.
    std::string shortLines = "#16\n";
    for (int n = 0; n < 4000; ++n) shortLines += "0,0,0," + std::to_string(n % 10) + ",1,-1,0,0,0,0,0,0\n";
    files.push_back(shortLines);
    for (const std::string& text : files) {
        const std::vector<std::uint8_t> file(text.begin(), text.end());
        for (const float extent : kExtents) {
            for (const char separator : {'.', ','}) ExpectSameAsReference(file, 0.0625f, extent, separator);
        }
    }
}

TEST(FitPathLinesAsTheReference, GameSizedFilesOfBothLineShapes) {
    for (const auto& file : {test::GameSizedPathsFile(), test::DenseGameSizedPathsFile()}) {
        for (const float extent : kExtents) ExpectSameAsReference(file, 0.0625f, extent, '.');
    }
}

TEST(FitPathLinesAsTheReference, RandomFilesOfEveryKindOfLineAndNumber) {
    const float multipliers[] = {0.0625f, 0.125f, 1.0f / 3, 7.0f};
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        const auto file = test::RandomPathsFile(seed, 200, seed % 4 != 0);
        const float multiplier = multipliers[seed % 4];
        for (const float extent : kExtents) ExpectSameAsReference(file, multiplier, extent, seed % 5 ? '.' : ',');
    }
}

}  // namespace
}  // namespace quindle
