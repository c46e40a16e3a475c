// `set --fit-paths`: the same paths.ipl as the window writes, the backup first, the multiplier in
// the executable, and nothing written at all when the file cannot be fitted.
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "patches/bounds.h"
#include "patches/open_sequence.h"
#include "patches/path_multiplier.h"
#include "support/image_builder.h"
#include "support/paths_samples.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

using test::ProcessResult;
using test::ReadFileBytes;
using test::RunCli;
using test::WriteFileBytes;

// The copy goes by the view's length and not by a terminator, so text with a NUL in it keeps its
// bytes past that point.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Puts a sample paths.ipl beside the stock executable and remembers the bytes it wrote, so that a
// test can tell afterwards whether a run touched either file. The backup path is named, but no
// file is made there.
class CliFitPaths : public test::StockExecutableTest {
protected:
    CliFitPaths() : StockExecutableTest(Variant::Variant3) {}
    void SetUp() override {
        StockExecutableTest::SetUp();
        WritePaths(test::kSamplePaths);
    }
    // The file and the expectation change together here. A test that wrote paths_ directly would
    // leave ExpectNothingWritten comparing with the previous text.
    void WritePaths(std::string_view text) {
        paths_bytes_ = Bytes(text);
        WriteFileBytes(paths_, paths_bytes_);
    }
    // This holds only while no earlier run in the same test has saved anything, since it wants
    // both files as last set up and no backup at all.
    void ExpectNothingWritten() {
        EXPECT_EQ(ReadFileBytes(exe_), stock_);
        EXPECT_EQ(ReadFileBytes(paths_), paths_bytes_);
        EXPECT_FALSE(std::filesystem::exists(backup_));
    }
    // The value comes from the file on disk, so it tells what the run saved.
    float WrittenMultiplier() const {
        ExecutableImage image(ReadFileBytes(exe_));
        ReadCurrentValues(image);
        return ReadPathMultiplier(image);
    }

    // dir_ is inherited and therefore constructed before these initialisers use it.
    std::string paths_ = (dir_ / "paths.ipl").string();
    std::string backup_ = (dir_ / "paths.bak").string();
    std::vector<std::uint8_t> paths_bytes_;
};

// With the window's bounds update first, the file is the one the window writes (the same literal
// holds the window's test), the backup the file as it was, and the executable the window's image.
TEST_F(CliFitPaths, AfterTheBoundsLikeTheWindow) {
    const ProcessResult r = RunCli({"set", exe_, "--north", "4000", "--south", "-4000", "--east", "3000", "--west",
                                    "-3000", "--height", "500", "--fit-paths", paths_, "--paths-backup", backup_});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(paths_), Bytes(test::kSamplePathsAt8000));
    EXPECT_EQ(ReadFileBytes(backup_), paths_bytes_);

    ExecutableImage expected(stock_);
    ReadCurrentValues(expected);
    WriteBounds(expected, 4000, -4000, 3000, -3000, 500);
    // The typed 3000 is widened to 4000, so the world spans 8000 and the scale is 8, which gives 1
    // / 8 = 0.125. At the stock span of 4000 the scale is 16.
    WritePathMultiplier(expected, 0.125f);
    EXPECT_EQ(ReadFileBytes(exe_), expected.ImageData());
    // A multiplier going from 0.0625 to 0.125 turns the bytes 00 00 80 3D into 00 00 00 3E, which
    // agrees with the two changed bytes expected here.
    EXPECT_NE(r.out.find("paths: 2 bytes changed, 2 node lines rescaled, 2 empty lines removed\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("paths written to " + paths_), std::string::npos) << r.out;
}

TEST_F(CliFitPaths, OnItsOwnWithTheBoundsTheExecutableHolds) {
    // The input has no scale comment and ends in a bare LF. With the stock bounds the coordinates
    // keep their values, but the line gains a tab, seven-digit coordinates, CRLF and a leading
    // #16.00000.
    WritePaths("1, -1, 0, 36, -1312, 60, 0, 1, 1, 0, 0, 1\n");
    const ProcessResult r = RunCli({"set", exe_, "--fit-paths", paths_, "--paths-backup", backup_});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(paths_),
              Bytes("#16.00000\r\n\t1, -1, 0, 36.00000, -1312.000, 60.00000, 0, 1, 1, 0, 0, 1\r\n"));
    // This is the reciprocal of the scale in the new first line: 1 / 16.
    EXPECT_EQ(WrittenMultiplier(), 0.0625f);
    // The window's note about the missing comment is passed on.
    EXPECT_NE(r.out.find("paths: Missing path multiplier on first line!"), std::string::npos) << r.out;
}

TEST_F(CliFitPaths, DryRunWritesNoFile) {
    const ProcessResult r =
        RunCli({"set", exe_, "--north", "4000", "--fit-paths", paths_, "--paths-backup", backup_, "--dry-run"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectNothingWritten();
}

TEST_F(CliFitPaths, WhatCannotBeFittedWritesNothing) {
    struct Case {
        const char* what;
        std::string paths;
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const std::string missing = (dir_ / "missing.ipl").string();
    // Code 1 stands for rejected content, bounds or option combinations, code 2 for a file that
    // cannot be read. The first row also carries a valid --north, which must not reach the
    // executable when the paths fail.
    const Case cases[] = {
        {"a coordinate that is text",
         "#16\r\n1 2 3 36 north 5 6 7 8 9 10 11\r\n",
         {"--north", "4000", "--fit-paths", paths_, "--paths-backup", backup_},
         1,
         "The following paths.ipl line contains syntax errors!\n\n1 2 3 36 north 5 6 7 8 9 10 11\n\n"},
        {"an empty file", "", {"--fit-paths", paths_, "--paths-backup", backup_}, 1, "holds no lines"},
        {"a file that starts with a NUL",
         std::string("\0#16\r\n", 6),
         {"--fit-paths", paths_, "--paths-backup", backup_},
         1,
         "holds no lines"},
        {"no backup", "#16\r\n", {"--fit-paths", paths_}, 1, "--paths-backup"},
        {"a backup without paths", "#16\r\n", {"--north", "4000", "--paths-backup", backup_}, 1, "--fit-paths"},
        {"the backup is the file itself",
         "#16\r\n",
         {"--fit-paths", paths_, "--paths-backup", paths_},
         1,
         "another file"},
        {"a file that is not there", "#16\r\n", {"--fit-paths", missing, "--paths-backup", backup_}, 2, "missing.ipl"},
        {"a bad bound before it",
         "#16\r\n",
         {"--north", "10", "--fit-paths", paths_, "--paths-backup", backup_},
         1,
         "boundaries are invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // paths.ipl is renewed for each case but the executable is not, so a case that wrote to it
        // would also fail the ones after it.
        WritePaths(c.paths);
        std::vector<std::string> args{"set", exe_};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        ExpectNothingWritten();
    }
}

}  // namespace
}  // namespace quindle
