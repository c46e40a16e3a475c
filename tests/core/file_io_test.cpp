#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "core/file_io.h"
#include "support/failing_file_ops.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
using testing::FailingFileOps;
using testing::FailPlan;
using testing::FailStep;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + seed + (i >> 8));
    return bytes;
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

fs::perms Permissions(const fs::path& path) { return fs::status(path).permissions(); }

#ifdef _WIN32
#define SKIP_WITHOUT_SYMLINKS() GTEST_SKIP() << "making symbolic links needs a privilege on Windows"
#else
#define SKIP_WITHOUT_SYMLINKS() static_cast<void>(0)
#endif

const std::vector<std::uint8_t> kOld = Pattern(70000, 1);
const std::vector<std::uint8_t> kNew = Pattern(90000, 2);

// Whatever step fails, the target keeps its old bytes, the temporary is gone and the
// failure is reported with the target's name.
TEST(WriteFileAtomically, EveryFailurePointLeavesTheOriginalUntouched) {
    struct Case {
        const char* what;
        FailPlan plan;
    };
    const Case cases[] = {
        {"the target cannot be opened for writing", {FailStep::Open, 1}},
        {"the temporary cannot be created", {FailStep::Open, 2}},
        {"the first write fails", {FailStep::Write, 1, 0}},
        {"a write in the middle fails", {FailStep::Write, 1, 40000}},
        {"the write of the last byte fails", {FailStep::Write, 1, kNew.size() - 1}},
        {"a short write, then a failure", {FailStep::Write, 1, 5000, 777}},
        {"sync fails", {FailStep::Sync, 1}},
        {"closing the temporary fails", {FailStep::Close, 2}},
        {"rename fails", {FailStep::Rename, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path target = dir / "gta-vc.exe";
        WriteFileBytes(target, kOld);
        FailingFileOps ops(c.plan);

        const FileResult result = WriteFileAtomically(target, kNew, ops);

        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find(target.string()), std::string::npos) << result.error;
        EXPECT_EQ(ReadFileBytes(target), kOld);
        EXPECT_EQ(Names(dir.path()), std::set<std::string>{"gta-vc.exe"});
    }
}

// An operation that throws leaves no temporary behind either.
TEST(WriteFileAtomically, AnExceptionFromTheOperationsLeavesNoTemporary) {
    struct ThrowingOps : FileOps {
        long Write(int, const void*, std::size_t) override { throw std::runtime_error("gone"); }
    } ops;
    TempDir dir;
    const fs::path target = dir / "gta-vc.exe";
    WriteFileBytes(target, kOld);
    EXPECT_THROW(WriteFileAtomically(target, kNew, ops), std::runtime_error);
    EXPECT_EQ(ReadFileBytes(target), kOld);
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"gta-vc.exe"});
}

TEST(WriteFileAtomically, WritesEveryByteEvenWhenWritesComeBackShort) {
    for (std::size_t cap : {std::size_t{0}, std::size_t{1000}, std::size_t{7}}) {
        SCOPED_TRACE("at most " + std::to_string(cap) + " bytes a write");
        TempDir dir;
        const fs::path target = dir / "gta-vc.exe";
        WriteFileBytes(target, kOld);
        FailingFileOps ops({FailStep::None, 1, 0, cap});

        ASSERT_TRUE(WriteFileAtomically(target, kNew, ops));
        EXPECT_EQ(ReadFileBytes(target), kNew);
        EXPECT_EQ(ops.written(), kNew.size());
        EXPECT_EQ(Names(dir.path()), std::set<std::string>{"gta-vc.exe"});
    }
}

TEST(WriteFileAtomically, CreatesAMissingFileAndWritesAnEmptyOne) {
    TempDir dir;
    ASSERT_TRUE(WriteFileAtomically(dir / "new.bin", kNew));
    EXPECT_EQ(ReadFileBytes(dir / "new.bin"), kNew);

    WriteFileBytes(dir / "old.bin", kOld);
    ASSERT_TRUE(WriteFileAtomically(dir / "old.bin", {}));
    EXPECT_TRUE(ReadFileBytes(dir / "old.bin").empty());
}

TEST(WriteFileAtomically, KeepsThePermissionsOfTheTarget) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no permission bits; their attributes are tested on their own";
#endif
    for (fs::perms perms : {fs::perms(0640), fs::perms(0755), fs::perms(0600)}) {
        TempDir dir;
        const fs::path target = dir / "gta-vc.exe";
        WriteFileBytes(target, kOld);
        fs::permissions(target, perms);
        ASSERT_TRUE(WriteFileAtomically(target, kNew));
        EXPECT_EQ(Permissions(target), perms);
    }
}

// A link to the executable (absolute, relative, or through a second link) stays a link, and the
// file it names gets the bytes.
TEST(WriteFileAtomically, ASymlinkStaysALinkAndItsFileIsReplaced) {
    SKIP_WITHOUT_SYMLINKS();
    TempDir dir;
    fs::create_directory(dir / "game");
    const fs::path real = dir / "game" / "gta-vc.exe";
    WriteFileBytes(real, kOld);
    fs::create_symlink(real, dir / "absolute");
    fs::create_symlink("game/gta-vc.exe", dir / "relative");
    fs::create_symlink("relative", dir / "chained");

    for (const char* link : {"absolute", "relative", "chained"}) {
        SCOPED_TRACE(link);
        const auto bytes = Pattern(1000 + std::string(link).size(), 9);
        ASSERT_TRUE(WriteFileAtomically(dir / link, bytes));
        EXPECT_TRUE(fs::is_symlink(dir / link));
        EXPECT_EQ(ReadFileBytes(real), bytes);
    }
    EXPECT_EQ(Names(dir / "game"), std::set<std::string>{"gta-vc.exe"});
}

TEST(WriteFileAtomically, ADanglingLinkGetsTheFileItNames) {
    SKIP_WITHOUT_SYMLINKS();
    TempDir dir;
    fs::create_symlink("later.bin", dir / "link");
    ASSERT_TRUE(WriteFileAtomically(dir / "link", kNew));
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(ReadFileBytes(dir / "later.bin"), kNew);
}

TEST(WriteFileAtomically, RefusesWhatCannotBeWritten) {
    TempDir dir;
    fs::create_directory(dir / "folder");
    WriteFileBytes(dir / "folder" / "inside", kOld);
    std::vector<fs::path> targets{dir / "folder", dir / "missing" / "file"};
    std::set<std::string> names{"folder"};
#ifndef _WIN32  // making symbolic links needs a privilege on Windows
    fs::create_symlink("loop", dir / "loop");
    targets.push_back(dir / "loop");
    names.insert("loop");
#endif

    for (const fs::path& target : targets) {
        SCOPED_TRACE(target.string());
        const FileResult result = WriteFileAtomically(target, kNew);
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error.empty());
    }
    EXPECT_EQ(ReadFileBytes(dir / "folder" / "inside"), kOld);
    EXPECT_EQ(Names(dir.path()), names);
}

// Root may write any file, so the read-only case is covered for root by the failing open above.
// On Windows this is the read-only attribute, which binds everyone.
TEST(WriteFileAtomically, ARealReadOnlyFileIsRefused) {
#ifndef _WIN32
    if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
#endif
    TempDir dir;
    const fs::path target = dir / "gta-vc.exe";
    WriteFileBytes(target, kOld);
    fs::permissions(target, fs::perms(0444));
    EXPECT_FALSE(WriteFileAtomically(target, kNew));
    EXPECT_EQ(ReadFileBytes(target), kOld);
}

TEST(ReadWholeFile, ReadsEveryByteOrReportsWhy) {
    TempDir dir;
    WriteFileBytes(dir / "file", kOld);
    std::vector<std::uint8_t> bytes{1, 2, 3};
    ASSERT_TRUE(ReadWholeFile(dir / "file", bytes));
    EXPECT_EQ(bytes, kOld);

    for (const fs::path& path : {dir / "missing", dir.path()}) {
        bytes = {1, 2, 3};
        const FileResult result = ReadWholeFile(path, bytes);
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find(path.string()), std::string::npos) << result.error;
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(CopyFileAtomically, CopiesTheBytesOnDiskOverAnyOldBackup) {
    TempDir dir;
    WriteFileBytes(dir / "gta-vc.exe", kNew);
    WriteFileBytes(dir / "gta-vc.bak", kOld);
    ASSERT_TRUE(CopyFileAtomically(dir / "gta-vc.exe", dir / "gta-vc.bak"));
    EXPECT_EQ(ReadFileBytes(dir / "gta-vc.bak"), kNew);
    EXPECT_EQ(ReadFileBytes(dir / "gta-vc.exe"), kNew);
}

TEST(CopyFileAtomically, AFailureKeepsTheOldBackupAndCreatesNothing) {
    TempDir dir;
    WriteFileBytes(dir / "gta-vc.exe", kNew);
    WriteFileBytes(dir / "gta-vc.bak", kOld);

    FailingFileOps failingWrite({FailStep::Write, 1, 100});
    EXPECT_FALSE(CopyFileAtomically(dir / "gta-vc.exe", dir / "gta-vc.bak", failingWrite));
    EXPECT_EQ(ReadFileBytes(dir / "gta-vc.bak"), kOld);

    EXPECT_FALSE(CopyFileAtomically(dir / "missing.exe", dir / "other.bak"));
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"gta-vc.bak", "gta-vc.exe"}));
}

}  // namespace
}  // namespace quindle
