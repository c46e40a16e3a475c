// Every file `set` writes (the backup, the executable, an output file) failing at every step,
// through a temporary file and in place: the executable holds its old or its new bytes, a failure
// is reported with exit 2, its cause in plain words, and never as written. Also what can happen to
// the files between runs: links, permissions, a missing folder; and the real conditions: a folder
// that takes no new file, a full disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "cli/exit_codes.h"
#include "cli/set_command.h"
#include "run_set.h"
#include "support/failing_file_ops.h"
#include "support/image_builder.h"
#include "support/real_faults.h"
#include "support/run_process.h"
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

    test::TempDir dir_;
    fs::path exe_ = dir_ / "gta-vc.exe";
    fs::path backup_ = dir_ / "gta-vc.bak";
    const std::vector<std::uint8_t> stock_ = test::BuildStockImage();
};

TEST_F(SetFileFaults, EveryFailurePointOfBackupAndSaveLeavesTheExecutable) {
    // A clean run shows which calls there are and what the files should end as.
    FailingFileOps watch({});
    const auto args = BoundsArgs({"--backup", backup_.string()});
    ASSERT_EQ(RunSet(watch, args).code, cli::kDone);
    const auto saved = ReadFileBytes(exe_);
    ASSERT_NE(saved, stock_);
    ASSERT_GE(watch.Calls(FailStep::Open), 3) << "backup temporary, executable probe and temporary";

    for (const FailPlan& plan : test::EveryFailurePoint(watch)) {
        SCOPED_TRACE(test::Describe(plan));
        WriteFileBytes(exe_, stock_);
        fs::remove(backup_);
        FailingFileOps ops(plan);

        const SetRun run = RunSet(ops, args);

        if (run.code == cli::kDone) {
            // A failure the save survives: the close of a check or of a read, or a temporary
            // file without room, after which the file was written in place and read back.
            EXPECT_EQ(ReadFileBytes(exe_), saved);
            EXPECT_EQ(ReadFileBytes(backup_), stock_);
            continue;
        }
        EXPECT_EQ(run.code, cli::kFileError);
        EXPECT_FALSE(run.err.empty());
        EXPECT_EQ(run.out.find("written to"), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find("damaged"), std::string::npos) << run.err;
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

    for (const FailPlan& plan : test::EveryFailurePoint(watch)) {
        SCOPED_TRACE(test::Describe(plan));
        WriteFileBytes(output, old);
        FailingFileOps ops(plan);
        const SetRun run = RunSet(ops, args);
        if (run.code == cli::kDone) {
            EXPECT_NE(ReadFileBytes(output), old);
            EXPECT_EQ(ReadFileBytes(exe_), stock_);
            continue;
        }
        EXPECT_EQ(run.code, cli::kFileError);
        EXPECT_EQ(ReadFileBytes(output), old);
        EXPECT_EQ(ReadFileBytes(exe_), stock_);
        EXPECT_EQ(Names(dir_.path()), (std::set<std::string>{"gta-vc.exe", "out.exe"}));
    }
}

// A folder that lets no file be made in it: the executable is written in place, and every
// failure of that write leaves it as it was, saying why.
TEST_F(SetFileFaults, EveryFailurePointOfAWriteInPlaceLeavesTheExecutable) {
    const FailPlan noTemporary{FailStep::Create, 0};
    FailingFileOps watch(noTemporary);
    const auto args = BoundsArgs({});
    ASSERT_EQ(RunSet(watch, args).code, cli::kDone);
    const auto saved = ReadFileBytes(exe_);
    ASSERT_NE(saved, stock_);

    for (const FailPlan& plan : test::EveryFailurePoint(watch)) {
        SCOPED_TRACE(test::Describe(plan));
        WriteFileBytes(exe_, stock_);
        FailingFileOps ops(noTemporary, plan);
        const SetRun run = RunSet(ops, args);
        EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"gta-vc.exe"});
        if (run.code == cli::kDone) {
            EXPECT_EQ(ReadFileBytes(exe_), saved);
            continue;
        }
        EXPECT_EQ(run.code, cli::kFileError);
        EXPECT_EQ(ReadFileBytes(exe_), stock_);
        const bool saysUnchanged = run.err.find(exe_.string() + " is unchanged") != std::string::npos ||
                                   run.err.find("nothing written") != std::string::npos;
        EXPECT_TRUE(saysUnchanged) << run.err;
    }
}

// The cause in plain words, and what the executable holds, for each kind of failure; a write
// back that fails too says the file is damaged and names the backup to restore it from.
TEST_F(SetFileFaults, MessagesNameTheCauseAndWhatTheFileHolds) {
    struct Case {
        const char* what;
        std::vector<FailPlan> plans;
        std::string cause;
        std::string state;
    };
    const std::string exe = exe_.string();
    const Case cases[] = {
        {"read-only", {{FailStep::Open, 1}}, "cannot be opened for writing", "nothing written"},
        {"the temporary reads back changed",
         {{FailStep::Differs, 1}},
         "did not hold what was written",
         exe + " is unchanged"},
        {"a rename across devices",
         {{FailStep::Rename, 1}},
         "the system reported an error for " + exe,
         exe + " is unchanged"},
        {"in place, the disk is full",
         {{FailStep::Create, 0}, {FailStep::Write, 1, 1000}},
         "no space left on the disk that holds " + exe,
         exe + " is unchanged"},
        {"in place, and writing back fails too",
         {{FailStep::Create, 0}, {FailStep::Write, 1, 1000}, {FailStep::Write, 2, 10}},
         "no space left on the disk that holds " + exe,
         exe + " is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(exe_, stock_);
        FailingFileOps ops(c.plans[0], c.plans.size() > 1 ? c.plans[1] : FailPlan{},
                           c.plans.size() > 2 ? c.plans[2] : FailPlan{});
        const SetRun run = RunSet(ops, BoundsArgs({}));
        EXPECT_EQ(run.code, cli::kFileError);
        EXPECT_NE(run.err.find(c.cause), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.state), std::string::npos) << run.err;
    }
    // Damage names the backup that was made, to restore from. Only the executable's temporary
    // (the second file made) fails, so the backup is written.
    WriteFileBytes(exe_, stock_);
    FailingFileOps ops({FailStep::Create, 2}, {FailStep::Sync, 2}, {FailStep::Sync, 3});
    const SetRun run = RunSet(ops, BoundsArgs({"--backup", backup_.string()}));
    EXPECT_EQ(run.code, cli::kFileError);
    EXPECT_NE(run.err.find(exe + " is damaged"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("restore it from the backup " + backup_.string()), std::string::npos) << run.err;
    EXPECT_EQ(ReadFileBytes(backup_), stock_);
}

TEST_F(SetFileFaults, ABackupInAMissingFolderStopsTheRun) {
    const fs::path backup = dir_ / "missing" / "gta-vc.bak";
    const SetRun run = RunSet(DefaultFileOps(), BoundsArgs({"--backup", backup.string()}));
    EXPECT_EQ(run.code, cli::kFileError);
    EXPECT_NE(run.err.find(backup.string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("does not exist"), std::string::npos) << run.err;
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

// The stored north bound, as `quindle-cli show` reads it back.
double ShownNorth(const fs::path& exe) {
    const test::ProcessResult show = test::RunCli({"show", exe.string(), "--json"});
    return nlohmann::json::parse(show.out)["bounds"]["north"].get<double>();
}

// A writable executable in a folder that lets no file be made in it (made immutable here, as
// folders under Program Files are for most users): saved in place, with its backup elsewhere, and
// read back as written. A backup asked for in that folder cannot be made, and the run says why
// before the executable is touched.
TEST_F(SetFileFaults, AnExecutableInARealFolderThatTakesNoNewFileIsSaved) {
    const fs::path folder = dir_ / "game";
    fs::create_directory(folder);
    const fs::path exe = folder / "gta-vc.exe";
    WriteFileBytes(exe, stock_);
    test::ImmutableFolder immutable(folder);
    if (!immutable.ok()) GTEST_SKIP() << immutable.why();

    const test::ProcessResult run =
        test::RunCli({"set", exe.string(), "--north", "5000", "--backup", backup_.string()});
    ASSERT_EQ(run.exitCode, cli::kDone) << run.err;
    EXPECT_EQ(ReadFileBytes(backup_), stock_);
    EXPECT_EQ(ShownNorth(exe), 5000.0);
    const auto saved = ReadFileBytes(exe);

    const fs::path refused = folder / "gta-vc.bak";
    const test::ProcessResult again =
        test::RunCli({"set", exe.string(), "--north", "6000", "--backup", refused.string()});
    EXPECT_EQ(again.exitCode, cli::kFileError);
    EXPECT_NE(again.err.find("does not let your user create files"), std::string::npos) << again.err;
    EXPECT_EQ(ReadFileBytes(exe), saved);
    EXPECT_EQ(Names(folder), std::set<std::string>{"gta-vc.exe"});
}

// A real full disk. The executable keeps its length, so it is saved in place over its own bytes
// where no second copy fits, and reads back as written. A backup, a new file, cannot be written
// there: the run names the full disk and leaves the executable as it was.
TEST_F(SetFileFaults, ARealFullDiskTakesTheExecutableInPlaceButNoBackup) {
    test::SmallDisk disk(dir_ / "disk", 6 << 20);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    const fs::path exe = dir_ / "disk" / "gta-vc.exe";
    const fs::path backup = dir_ / "disk" / "gta-vc.bak";
    WriteFileBytes(exe, stock_);
    disk.LeaveFree(0);

    const test::ProcessResult refused =
        test::RunCli({"set", exe.string(), "--north", "5000", "--backup", backup.string()});
    EXPECT_EQ(refused.exitCode, cli::kFileError);
    EXPECT_NE(refused.err.find("no space left on the disk that holds " + backup.string()), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("nothing written"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFileBytes(exe), stock_);
    EXPECT_EQ(Names(dir_ / "disk"), (std::set<std::string>{"filler", "gta-vc.exe"}));

    const test::ProcessResult saved = test::RunCli({"set", exe.string(), "--north", "5000"});
    ASSERT_EQ(saved.exitCode, cli::kDone) << saved.err;
    EXPECT_EQ(ShownNorth(exe), 5000.0);
    EXPECT_EQ(Names(dir_ / "disk"), (std::set<std::string>{"filler", "gta-vc.exe"}));
}

}  // namespace
}  // namespace quindle
