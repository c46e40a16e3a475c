// The change report of `set`: each group's line counts exactly the bytes that group changed, as
// the files written after each prefix of the groups tell, byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/run_set.h"
#include "patches/open_sequence.h"
#include "support/image_builder.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

std::size_t DifferingBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::size_t count = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) count += a[i] != b[i];
    return count;
}

TEST(SetReport, EachGroupCountsTheBytesItChanged) {
    test::TempDir dir;
    const auto exe = dir / "gta-vc.exe";
    const auto stock = test::BuildStockImage(Variant::Reference, 4'395'008);
    test::WriteFileBytes(exe, stock);
    struct Group {
        const char* name;
        std::vector<std::string> options;
    };
    const std::vector<Group> groups{
        {"bounds", {"--north", "4000", "--south", "-4000", "--east", "4000", "--west", "-4000", "--height", "1000"}},
        {"map", {"--ide", "10000", "--ids", "20000", "--txds", "5000"}},
        {"ipl", {"--ipl-static", "10000", "--ipl-dynamic", "5000", "--draw-distance", "1000"}},
        {"streaming", {"--streaming-mb", "256"}},
        {"nodes", {"--ptr-nodes", "60000", "--entry-nodes", "5000", "--col-models", "5000", "--object-nodes", "600"}},
    };
    // The groups are applied in this order whatever the order of the options, so the file
    // written after the first k groups is the image as the k-th report line saw it.
    std::vector<std::string> all{exe.string(), "--dry-run"};
    // Opening already normalises the section table (which the report does not count).
    ExecutableImage opened(stock);
    ReadCurrentValues(opened);
    std::vector<std::uint8_t> before = opened.ImageData();
    std::vector<std::string> expected;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        all.insert(all.end(), groups[k].options.begin(), groups[k].options.end());
        std::vector<std::string> prefix(all);
        prefix[1] = "--output=" + (dir / ("after-" + std::to_string(k) + ".exe")).string();
        const test::SetRun run = test::RunSet(DefaultFileOps(), prefix);
        ASSERT_EQ(run.code, 0) << run.err;
        const auto after = test::ReadFileBytes(dir / ("after-" + std::to_string(k) + ".exe"));
        const std::size_t changed = DifferingBytes(before, after);
        EXPECT_GT(changed, 0u) << groups[k].name;
        expected.push_back(std::string(groups[k].name) + ": " + std::to_string(changed) + " bytes changed");
        before = after;
    }
    const test::SetRun run = test::RunSet(DefaultFileOps(), all);
    ASSERT_EQ(run.code, 0) << run.err;
    for (const std::string& line : expected)
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    EXPECT_NE(run.out.find(", image grown by "), std::string::npos);
}

}  // namespace
}  // namespace quindle
