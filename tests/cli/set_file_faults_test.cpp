// Every file `set` writes (the backup, the executable, an output file) failing at every step:
// the executable keeps its bytes, the failure is reported with exit 2 and never as written.
// Also what can happen to the files between runs: links, permissions, a missing folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "cli/exit_codes.h"
#include "cli/set_command.h"
#include "run_set.h"
#include "support/failing_file_ops.h"
#include "support/image_builder.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
using testing::FailingFileOps;
using testing::FailPlan;
using testing::FailStep;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

using testing::RunSet;
using testing::SetRun;

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class SetFileFaults : public ::testing::Test {
protected:
    void SetUp() override { WriteFileBytes(exe_, stock_); }
    std::vector<std::string> BoundsArgs(std::vector<std::string> more) const {
        std::vector<std::string> args{exe_.string(), "--north", "5000"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    testing::TempDir dir_;
    fs::path exe_ = dir_ / "gta-vc.exe";
    fs::path backup_ = dir_ / "gta-vc.bak";
    const std::vector<std::uint8_t> stock_ = testing::BuildStockImage();
};

TEST_F(SetFileFaults, EveryFailurePointOfBackupAndSaveLeavesTheExecutable) {
    // A clean run shows which calls there are and what the files should end as.
    FailingFileOps watch({});
    const auto args = BoundsArgs({"--backup", backup_.string()});
    ASSERT_EQ(RunSet(watch, args).code, cli::kDone);
    const auto saved = ReadFileBytes(exe_);
    ASSERT_NE(saved, stock_);
    ASSERT_GE(watch.Calls(FailStep::Open), 3) << "backup temporary, executable probe and temporary";

    for (const FailPlan& plan : testing::EveryFailurePoint(watch)) {
        SCOPED_TRACE(testing::Describe(plan));
        WriteFileBytes(exe_, stock_);
        fs::remove(backup_);
        FailingFileOps ops(plan);

        const SetRun run = RunSet(ops, args);

        if (run.code == cli::kDone) {
            // Only the close of the executable's writability probe may fail without harm.
            EXPECT_EQ(plan.step, FailStep::Close);
            EXPECT_EQ(ReadFileBytes(exe_), saved);
            EXPECT_EQ(ReadFileBytes(backup_), stock_);
            continue;
        }
        EXPECT_EQ(run.code, cli::kFileError);
        EXPECT_FALSE(run.err.empty());
        EXPECT_EQ(run.out.find("written to"), std::string::npos) << run.out;
        EXPECT_EQ(ReadFileBytes(exe_), stock_);
        // The backup is either not there or complete: it is written before the executable.
        if (fs::exists(backup_)) {
            EXPECT_EQ(ReadFileBytes(backup_), stock_);
        }
        const auto names = Names(dir_.path());
        EXPECT_TRUE(names == std::set<std::string>{"gta-vc.exe"} ||
                    names == (std::set<std::string>{"gta-vc.bak", "gta-vc.exe"}));
    }
}

TEST_F(SetFileFaults, EveryFailurePointOfAnOutputFileLeavesBothFiles) {
    const fs::path output = dir_ / "out.exe";
    const std::vector<std::uint8_t> old{1, 2, 3};
    WriteFileBytes(output, old);
    FailingFileOps watch({});
    const auto args = BoundsArgs({"--output", output.string()});
    ASSERT_EQ(RunSet(watch, args).code, cli::kDone);

    for (const FailPlan& plan : testing::EveryFailurePoint(watch)) {
        SCOPED_TRACE(testing::Describe(plan));
        WriteFileBytes(output, old);
        FailingFileOps ops(plan);
        const SetRun run = RunSet(ops, args);
        if (run.code == cli::kDone) {
            EXPECT_EQ(plan.step, FailStep::Close);
            continue;
        }
        EXPECT_EQ(run.code, cli::kFileError);
        EXPECT_EQ(ReadFileBytes(output), old);
        EXPECT_EQ(ReadFileBytes(exe_), stock_);
        EXPECT_EQ(Names(dir_.path()), (std::set<std::string>{"gta-vc.exe", "out.exe"}));
    }
}

TEST_F(SetFileFaults, ABackupInAMissingFolderStopsTheRun) {
    const fs::path backup = dir_ / "missing" / "gta-vc.bak";
    const SetRun run = RunSet(DefaultFileOps(), BoundsArgs({"--backup", backup.string()}));
    EXPECT_EQ(run.code, cli::kFileError);
    EXPECT_NE(run.err.find(backup.string()), std::string::npos) << run.err;
    EXPECT_EQ(ReadFileBytes(exe_), stock_);
    EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"gta-vc.exe"});
}

// A link to the executable stays a link; the file it names gets the new bytes and keeps its mode.
TEST_F(SetFileFaults, ALinkedExecutableStaysALinkAndKeepsItsPermissions) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no permission bits, and symbolic links need a privilege there";
#endif
    fs::permissions(exe_, fs::perms(0750));
    const fs::path link = dir_ / "game.exe";
    fs::create_symlink("gta-vc.exe", link);
    std::vector<std::string> args{link.string(), "--north", "5000", "--backup", backup_.string()};

    ASSERT_EQ(RunSet(DefaultFileOps(), args).code, cli::kDone);

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(ReadFileBytes(exe_), stock_);
    EXPECT_EQ(ReadFileBytes(backup_), stock_);
    EXPECT_EQ(fs::status(exe_).permissions(), fs::perms(0750));
    EXPECT_EQ(Names(dir_.path()), (std::set<std::string>{"game.exe", "gta-vc.bak", "gta-vc.exe"}));
}

}  // namespace
}  // namespace quindle
