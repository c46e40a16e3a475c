/*
 * Runs the `set` command as a separate process on a made-up executable and compares the saved file
 * with an image changed in memory through the library's own calls. The fixture supplies the file
 * on disk and its original bytes; BoundsUpdated turns such bytes into the expected result.
 * Successful runs are checked over the whole file, with some values also spelled out as bytes or
 * read back through `show`. Failing runs must give the right exit code and leave the executable as
 * it was.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_fixture.h"
#include "patches/bounds.h"
#include "patches/open_sequence.h"
#include "support/image_builder.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

using test::ProcessResult;
using test::ReadFileBytes;
using test::RunCli;
using test::WriteFileBytes;

// What the window would hold after opening `bytes` and updating the boundaries.
std::vector<std::uint8_t> BoundsUpdated(std::vector<std::uint8_t> bytes, float n, float s, float e, float w, float h) {
    // The bytes were taken by value, so moving them in leaves the caller's stock_ intact for later
    // comparisons.
    ExecutableImage image(std::move(bytes));
    // Opening comes before the update, as in the command, because opening can itself alter bytes
    // that the whole-file comparison would see.
    ReadCurrentValues(image);
    WriteBounds(image, n, s, e, w, h);
    return image.ImageData();
}

class CliSet : public test::StockExecutableTest {
protected:
    // The variant must match the one given to the ImageBuilder below, which turns addresses into
    // file offsets for this same layout.
    CliSet() : StockExecutableTest(Variant::Variant2) {}
};

TEST_F(CliSet, BoundsWriteExactlyWhatTheWindowWouldAndShowReadsThemBack) {
    const ProcessResult r = RunCli(
        {"set", exe_, "--north", "4000", "--south", "-4000", "--east", "3000", "--west", "-3000", "--height", "500"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto written = ReadFileBytes(exe_);
    // East and west were typed as 3000 and -3000, yet the world is stored square. North to south
    // spans 8000, so both are widened to 4000 and -4000; the cell is 8000 / 80 = 100, the scale 1
    // / 100 and each offset 4000 / 100 = 40.
    EXPECT_EQ(written, BoundsUpdated(stock_, 4000, -4000, 3000, -3000, 500));
    // A few of the prescribed bytes, spelled out: the squared bounds, the shared grid triple
    // (scale 0.01, both offsets 40), the cell size 100 and the height.
    const test::ImageBuilder layout({.variant = Variant::Variant2});
    // Nothing checks the range here: the address must belong to the layout and have four bytes of
    // file after it.
    const auto bytesAt = [&](std::int32_t address) {
        const auto at = written.begin() + layout.OffsetOf(address);
        return std::vector<std::uint8_t>(at, at + 4);
    };
    using Bytes = std::vector<std::uint8_t>;
    // Floats are stored low byte first: -4000 is 0xC57A0000, so the sign sits in the last byte.
    EXPECT_EQ(bytesAt(test::kBuiltBoundsAnchor + 8), (Bytes{0x00, 0x00, 0x7A, 0xC5}));   // W -4000
    EXPECT_EQ(bytesAt(test::kBuiltBoundsAnchor + 12), (Bytes{0x00, 0x00, 0x7A, 0x45}));  // E 4000
    EXPECT_EQ(bytesAt(0x69124C), (Bytes{0x0A, 0xD7, 0x23, 0x3C}));
    EXPECT_EQ(bytesAt(0x691250), (Bytes{0x00, 0x00, 0x20, 0x42}));
    EXPECT_EQ(bytesAt(0x691254), (Bytes{0x00, 0x00, 0x20, 0x42}));
    // The anchor of the sector block starts 40 bytes after the scale, and the cell size lies 248
    // bytes into it.
    EXPECT_EQ(bytesAt(0x69124C + 40 + 248), (Bytes{0x00, 0x00, 0xC8, 0x42}));
    EXPECT_EQ(bytesAt(test::kBuiltHeightAnchor + 8), (Bytes{0x00, 0x00, 0xFA, 0x43}));
    EXPECT_NE(r.out.find("bounds: "), std::string::npos);
    EXPECT_NE(r.out.find(" bytes changed\n"), std::string::npos);
    EXPECT_NE(r.out.find("written to " + exe_), std::string::npos);

    const ProcessResult show = RunCli({"show", exe_, "--json"});
    const auto json = nlohmann::json::parse(show.out);
    EXPECT_EQ(json["bounds"],
              nlohmann::json::parse(R"({"north":4000.0,"south":-4000.0,"east":4000.0,"west":-4000.0,"height":500.0})"));
    // The first bounds update also makes the grid instructions read the shared triple, which is
    // what this flag reports.
    EXPECT_EQ(json["redirected"], true);
}

// Options not given keep the exact stored values, not the field's two-decimal text.
TEST_F(CliSet, OtherValuesOfTheGroupAreKept) {
    // Two decimals would turn 2000.004 into 2000.00 and -2000.006 into -2000.01, so a value that
    // went through such text would show up in the comparison below.
    ASSERT_EQ(RunCli({"set", exe_, "--north", "2000.004", "--south=-2000.006", "--east", "1600", "--west", "-2400",
                      "--height", "80"})
                  .exitCode,
              0);
    const auto once = ReadFileBytes(exe_);
    ASSERT_EQ(RunCli({"set", exe_, "--height", "4e3"}).exitCode, 0);
    ExecutableImage image(once);
    const LimitValues current = ReadCurrentValues(image).values;
    const auto bound = [&](Limit limit) { return static_cast<float>(current[limit].value()); };
    const Bounds stored{bound(Limit::North), bound(Limit::South), bound(Limit::East), bound(Limit::West)};
    // Guards the premise: the north to south span of about 4000.01 exceeds the typed 4000 from
    // east to west, so the stored east is no longer the typed one.
    EXPECT_NE(stored.east, 1600.0f) << "the first run squared the world";
    WriteBounds(image, stored.north, stored.south, stored.east, stored.west, 4000);
    EXPECT_EQ(ReadFileBytes(exe_), image.ImageData());
}

TEST_F(CliSet, OutputBackupAndDryRun) {
    const auto backup = (dir_ / "gta-vc.bak").string();
    const auto output = (dir_ / "new.exe").string();
    ASSERT_EQ(RunCli({"set", exe_, "--north", "5000", "--dry-run"}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(exe_), stock_);

    const ProcessResult r = RunCli({"set", exe_, "--north", "5000", "--output", output, "--backup", backup});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(exe_), stock_);
    EXPECT_EQ(ReadFileBytes(backup), stock_);
    // The bounds not given come from the input file, and BoundsUpdated squares them just as the
    // command does.
    EXPECT_EQ(ReadFileBytes(output), BoundsUpdated(stock_, 5000, -2000, 1600, -2400, 80));

    // In place, the backup holds the file as it was on disk before this run.
    ASSERT_EQ(RunCli({"set", output, "--north", "6000", "--backup", backup}).exitCode, 0);
    // The backup path is the one used above, so an existing backup is replaced, not kept.
    EXPECT_EQ(ReadFileBytes(backup), BoundsUpdated(stock_, 5000, -2000, 1600, -2400, 80));
}

TEST_F(CliSet, BadValuesAndUsageWriteNothing) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    // The numbers lie just outside their ranges: 1999.99 is under 2000, and 80000.01 stays above
    // 80000 even as a float. Rows with a valid --north beside a bad option show that the good half
    // is not saved.
    const Case cases[] = {
        {{"set", exe_}, 1},
        {{"set", exe_, "--north", "1999.99"}, 1},
        {{"set", exe_, "--south", "-1999"}, 1},
        {{"set", exe_, "--height", "80000.01"}, 1},
        {{"set", exe_, "--north", "4000", "--west", "west"}, 1},
        {{"set", exe_, "--north", "4,000"}, 1},
        {{"set", exe_, "--north", ""}, 1},
        {{"set", exe_, "--north", "4000", "--bogus", "1"}, 1},
        {{"set", (dir_ / "missing.exe").string(), "--north", "4000"}, 2},
    };
    for (const Case& c : cases) {
        const ProcessResult r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << ": " << r.err;
        EXPECT_FALSE(r.err.empty());
        EXPECT_EQ(ReadFileBytes(exe_), stock_);
    }
    const ProcessResult r = RunCli({"set", exe_, "--north", "1999"});
    EXPECT_NE(r.err.find("One or more boundaries are invalid or out of range."), std::string::npos) << r.err;
}

TEST_F(CliSet, AnExecutableWithoutTheAnchorsIsRefusedUntouched) {
    test::ImageBuilder builder({.variant = Variant::Reference});
    const std::array<std::uint8_t, 1> broken{0x90};
    // One wrong byte inside the pattern is enough for the search to miss this anchor, while the
    // others remain in place.
    builder.Poke(builder.OffsetOf(test::kBuiltInsetAnchor50) + 2, broken);
    const auto damaged = builder.Build();
    WriteFileBytes(exe_, damaged);
    const ProcessResult r = RunCli({"set", exe_, "--north", "4000", "--backup", (dir_ / "b.bak").string()});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("InsetAnchor50"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(exe_), damaged);
    // The refusal has to come before the backup is written, or a failed run would leave a stray
    // file.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "b.bak"));
}

}  // namespace
}  // namespace quindle
