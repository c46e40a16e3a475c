// `set --fit-paths P --paths-backup B` failing at every step of every file it writes: the paths
// backup, paths.ipl and the executable. Up to the paths.ipl write, both files keep their bytes;
// a failure of the executable's write after paths.ipl was rewritten says so, and the backup
// holds the file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "cli/exit_codes.h"
#include "cli/set_command.h"
#include "run_set.h"
#include "support/failing_file_ops.h"
#include "support/image_builder.h"
#include "support/paths_samples.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
using test::FailingFileOps;
using test::FailPlan;
using test::FailStep;
using test::ReadFileBytes;
using test::WriteFileBytes;

using test::RunSet;
using test::SetRun;

TEST(SetPathsFaults, EveryFailurePointLeavesPathsAndExecutableOrSaysWhatWasWritten) {
    test::TempDir dir;
    const fs::path exe = dir / "gta-vc.exe";
    const fs::path paths = dir / "paths.ipl";
    const fs::path backup = dir / "paths.bak";
    const std::vector<std::uint8_t> stock = test::BuildStockImage();
    const std::vector<std::uint8_t> original(test::kSamplePaths.begin(), test::kSamplePaths.end());
    const std::vector<std::string> args{exe.string(), "--north",     "4000",         "--south",        "-4000",
                                        "--east",     "3000",        "--west",       "-3000",          "--height",
                                        "500",        "--fit-paths", paths.string(), "--paths-backup", backup.string()};
    const auto reset = [&] {
        WriteFileBytes(exe, stock);
        WriteFileBytes(paths, original);
        fs::remove(backup);
    };

    reset();
    FailingFileOps watch({});
    ASSERT_EQ(RunSet(watch, args).code, cli::kDone);
    const auto savedExe = ReadFileBytes(exe);
    const auto fitted = ReadFileBytes(paths);
    ASSERT_NE(fitted, original);
    ASSERT_EQ(ReadFileBytes(backup), original);

    int pathsWriteFailures = 0;  // paths.ipl's own write failed, its backup complete
    int exeAfterPaths = 0;       // the executable's write failed after paths.ipl was replaced
    for (const FailPlan& plan : test::EveryFailurePoint(watch)) {
        SCOPED_TRACE(test::Describe(plan));
        reset();
        FailingFileOps ops(plan);
        const SetRun run = RunSet(ops, args);

        if (run.code == cli::kDone) {
            // A failure the run survives (a check's or a read's close, a temporary file without
            // room and the file written in place instead): everything as a clean run leaves it.
            EXPECT_EQ(ReadFileBytes(backup), original);
            EXPECT_EQ(ReadFileBytes(exe), savedExe);
            EXPECT_EQ(ReadFileBytes(paths), fitted);
            continue;
        }
        EXPECT_EQ(run.code, cli::kFileError);
        EXPECT_EQ(ReadFileBytes(exe), stock);
        EXPECT_EQ(run.out.find("written to " + exe.string()), std::string::npos) << run.out;
        // The backup is either not there or complete: it is written before anything is replaced.
        if (fs::exists(backup)) {
            EXPECT_EQ(ReadFileBytes(backup), original);
        }
        if (run.err.find("was already rewritten") != std::string::npos) {
            // The executable's write failed after paths.ipl was replaced: the backup is complete.
            EXPECT_EQ(ReadFileBytes(paths), fitted);
            EXPECT_EQ(ReadFileBytes(backup), original);
            ++exeAfterPaths;
        } else {
            EXPECT_EQ(ReadFileBytes(paths), original) << run.err;
            EXPECT_EQ(run.out.find("paths written to"), std::string::npos) << run.out;
            if (fs::exists(backup)) ++pathsWriteFailures;
        }
    }
    // The sweep reached the writes after the backups, not only the backups themselves.
    EXPECT_GT(pathsWriteFailures, 0);
    EXPECT_GT(exeAfterPaths, 0);
}

}  // namespace
}  // namespace quindle
