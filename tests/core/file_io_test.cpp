#include <fcntl.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "core/file_io.h"
#include "core/image.h"
#include "support/failing_file_ops.h"
#include "support/real_faults.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
using test::FailingFileOps;
using test::FailPlan;
using test::FailStep;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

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

// A folder that lets no file be created in it, as one under Program Files or made immutable.
const FailPlan kNoTemporary{FailStep::Create, 0};

// One write of kNew over a file holding `old`, through `ops`, in a folder of its own.
struct WriteRun {
    TempDir dir;
    fs::path target = dir / "gta-vc.exe";
    FileResult result;
    WriteRun(FileOps& ops, const std::vector<std::uint8_t>& old, const std::vector<std::uint8_t>& bytes = kNew) {
        WriteFileBytes(target, old);
        result = WriteWholeFile(target, bytes, ops);
    }
};

// Whatever failed: the file holds one of the two versions, the result says which and why, and no
// temporary file is left.
void ExpectOneVersion(const WriteRun& run, const std::vector<std::uint8_t>& old,
                      const std::vector<std::uint8_t>& bytes = kNew) {
    EXPECT_EQ(Names(run.dir.path()), std::set<std::string>{"gta-vc.exe"});
    if (run.result) {
        EXPECT_EQ(run.result.state, FileState::Written);
        EXPECT_EQ(ReadFileBytes(run.target), bytes);
        return;
    }
    EXPECT_EQ(run.result.state, FileState::Unchanged);
    EXPECT_EQ(ReadFileBytes(run.target), old);
    EXPECT_NE(run.result.error.find(run.target.string()), std::string::npos) << run.result.error;
    EXPECT_NE(run.result.failure, FileFailure::None);
    EXPECT_EQ(run.result.file, run.target);
}

// Each failure of the write, and what comes of it: most leave the old bytes and say why; a folder
// that allows no temporary file, or a disk without room for a second copy, gets the file written
// in place.
TEST(WriteWholeFile, EachFailureEndsInOneVersionAndNamesItsCause) {
    struct Case {
        const char* what;
        FailPlan plan;
        bool written;
        bool inPlace;
        FileFailure failure;
    };
    const Case cases[] = {
        {"the target cannot be opened for writing", {FailStep::Open, 1}, false, false, FileFailure::CannotOpenForWriting},
        {"no temporary file can be made", kNoTemporary, true, true, FileFailure::None},
        {"the disk fills up with the temporary", {FailStep::Write, 1, 40000}, true, true, FileFailure::None},
        {"a short write, then the disk is full", {FailStep::Write, 1, 5000, 777}, true, true, FileFailure::None},
        {"sync fails", {FailStep::Sync, 1}, false, false, FileFailure::Other},
        {"closing the temporary fails", {FailStep::Close, 3}, false, false, FileFailure::Other},
        {"reading the temporary back fails", {FailStep::Read, 1}, false, false, FileFailure::Other},
        {"the temporary reads back changed", {FailStep::Differs, 1}, false, false, FileFailure::ReadBackDiffers},
        {"rename fails", {FailStep::Rename, 1}, false, false, FileFailure::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FailingFileOps ops(c.plan);
        const WriteRun run(ops, kOld);
        ExpectOneVersion(run, kOld);
        EXPECT_EQ(bool(run.result), c.written);
        EXPECT_EQ(run.result.inPlace, c.inPlace);
        EXPECT_EQ(run.result.failure, c.failure);
    }
}

// Every single failure at every step of the atomic write, and again of the write in place that a
// folder without room for a temporary file leads to: one version on disk, never a mixture, and a
// success only with the new bytes read back.
TEST(WriteWholeFile, EveryFailurePointOfEitherWayLeavesOneVersion) {
    for (const FailPlan& base : {FailPlan{}, kNoTemporary}) {
        SCOPED_TRACE(base.step == FailStep::None ? "through a temporary file" : "in place");
        for (const auto& [old, bytes] : {std::pair{kOld, kNew}, std::pair{kNew, kOld}}) {
            FailingFileOps watch(base);
            const WriteRun clean(watch, old, bytes);
            ASSERT_TRUE(clean.result) << clean.result.error;
            ASSERT_EQ(clean.result.inPlace, base.step != FailStep::None);
            for (const FailPlan& plan : EveryFailurePoint(watch)) {
                SCOPED_TRACE(test::Describe(plan));
                FailingFileOps ops(base, plan);
                const WriteRun run(ops, old, bytes);
                ExpectOneVersion(run, old, bytes);
            }
        }
    }
}

// The write in place fails and writing the old bytes back fails too: the file is reported as
// damaged, with both reasons, and still no temporary is left.
TEST(WriteWholeFile, AWriteBackThatFailsIsReportedAsDamage) {
    struct Case {
        const char* what;
        FailPlan inPlace;
        FailPlan back;
    };
    // In place: file #1 written is the target, #2 its write back; file #1 read holds the old
    // bytes, #2 reads the new ones back, #3 the old ones.
    const Case cases[] = {
        {"the disk fills up both times", {FailStep::Write, 1, 30000}, {FailStep::Write, 2, 100}},
        {"both syncs fail", {FailStep::Sync, 1}, {FailStep::Sync, 2}},
        {"both read back changed", {FailStep::Differs, 2}, {FailStep::Differs, 3}},
        {"cutting to length fails, then the write back", {FailStep::Truncate, 1}, {FailStep::Write, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FailingFileOps ops(kNoTemporary, c.inPlace, c.back);
        const WriteRun run(ops, kOld);
        EXPECT_FALSE(run.result);
        EXPECT_TRUE(run.result.inPlace);
        EXPECT_EQ(run.result.state, FileState::Damaged);
        EXPECT_NE(run.result.error.find("failed too"), std::string::npos) << run.result.error;
        EXPECT_EQ(Names(run.dir.path()), std::set<std::string>{"gta-vc.exe"});
    }
    // One failure alone is repaired by the write back.
    FailingFileOps once(kNoTemporary, {FailStep::Write, 1, 30000});
    const WriteRun repaired(once, kOld);
    EXPECT_EQ(repaired.result.state, FileState::Unchanged);
    EXPECT_EQ(repaired.result.failure, FileFailure::DiskFull);
    EXPECT_EQ(ReadFileBytes(repaired.target), kOld);
}

// Where no temporary file can be made and there is no file to write in place, the folder is the cause.
TEST(WriteWholeFile, AFolderThatTakesNoNewFileOrIsMissingIsTheCause) {
    TempDir dir;
    FailingFileOps ops(kNoTemporary);
    const FileResult refused = WriteWholeFile(dir / "new.bin", kNew, ops);
    EXPECT_EQ(refused.failure, FileFailure::FolderRefuses);
    const FileResult missing = WriteWholeFile(dir / "missing" / "new.bin", kNew);
    EXPECT_EQ(missing.failure, FileFailure::FolderMissing);
    EXPECT_EQ(missing.state, FileState::Unchanged);
    EXPECT_TRUE(Names(dir.path()).empty());
}

// Each cause in plain words names the file or its folder.
TEST(PlainCause, NamesTheCauseAndTheFile) {
    const fs::path file = fs::path("games") / "gta-vc.exe";
    const std::string name = file.string();
    const std::string folder = file.parent_path().string();
    const struct {
        FileFailure failure;
        int error;
        std::string expected;
    } cases[] = {
        {FileFailure::CannotOpenForWriting, EACCES, "the file " + name + " cannot be opened for writing"},
        {FileFailure::NotAFile, EISDIR, "there is a folder or something else than a file at " + name},
        {FileFailure::Missing, ENOENT, "the file " + name + " is not there"},
        {FileFailure::FolderMissing, ENOENT, "the folder " + folder + " does not exist"},
        {FileFailure::FolderRefuses, EACCES, "the folder " + folder + " does not let your user create files"},
        {FileFailure::DiskFull, ENOSPC, "there is no space left on the disk that holds " + name},
        {FileFailure::ReadOnlyDisk, EROFS, "the disk that holds " + name + " is read-only"},
        {FileFailure::ReadBackDiffers, 0, "the file " + name + " did not hold what was written"},
        {FileFailure::Other, EIO, "the system reported an error for " + name + ": " + std::strerror(EIO)},
    };
    for (const auto& c : cases) {
        FileResult result;
        result.ok = false;
        result.failure = c.failure;
        result.errorNumber = c.error;
        result.file = file;
        EXPECT_EQ(PlainCause(result).rfind(c.expected, 0), 0u) << PlainCause(result);
        const std::string sentence = PlainCauseSentence(result);
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(sentence[0])) && sentence.back() == '.') << sentence;
    }
}

// A folder made immutable lets no file be created, renamed or removed in it, but its files can
// still be written: the file is saved in place, keeps its permissions and no stray file appears.
// A new file cannot be made there at all, and that is the cause given.
TEST(WriteWholeFile, SavesInPlaceInARealFolderThatTakesNoNewFile) {
    TempDir dir;
    const fs::path folder = dir / "game";
    fs::create_directory(folder);
    const fs::path target = folder / "gta-vc.exe";
    WriteFileBytes(target, kOld);
    fs::permissions(target, fs::perms(0751));
    test::ImmutableFolder immutable(folder);
    if (!immutable.ok()) GTEST_SKIP() << immutable.why();

    for (const auto& bytes : {kNew, kOld, std::vector<std::uint8_t>(100, 7)}) {
        const FileResult result = WriteWholeFile(target, bytes);
        ASSERT_TRUE(result) << result.error;
        EXPECT_TRUE(result.inPlace);
        EXPECT_EQ(ReadFileBytes(target), bytes);
    }
    EXPECT_EQ(Permissions(target), fs::perms(0751));
    const FileResult created = WriteWholeFile(folder / "new.bin", kNew);
    EXPECT_EQ(created.failure, FileFailure::FolderRefuses) << created.error;
    EXPECT_EQ(Names(folder), std::set<std::string>{"gta-vc.exe"});
}

// A real full disk: without room for a second copy the file is written in place as long as the
// disk takes the difference; when it does not, the old bytes are written back and the full disk
// is the cause.
TEST(WriteWholeFile, ARealFullDiskEndsInOneVersion) {
    TempDir dir;
    test::SmallDisk disk(dir / "disk", 6 << 20);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    const fs::path target = dir / "disk" / "gta-vc.exe";
    const auto old = Pattern(3 << 20, 3);
    const auto grown = Pattern((3 << 20) + 8192, 4);
    WriteFileBytes(target, old);

    disk.LeaveFree(4096);
    const FileResult full = WriteWholeFile(target, grown);
    EXPECT_FALSE(full);
    EXPECT_EQ(full.failure, FileFailure::DiskFull) << full.error;
    EXPECT_EQ(full.state, FileState::Unchanged);
    EXPECT_EQ(ReadFileBytes(target), old);

    disk.Empty();
    disk.LeaveFree(64 << 10);
    const FileResult inPlace = WriteWholeFile(target, grown);
    ASSERT_TRUE(inPlace) << inPlace.error;
    EXPECT_TRUE(inPlace.inPlace);
    EXPECT_EQ(ReadFileBytes(target), grown);
    EXPECT_EQ(Names(dir / "disk"), (std::set<std::string>{"filler", "gta-vc.exe"}));
}

// An operation that throws leaves no temporary behind either; thrown in the middle of a write in
// place, the file gets its old bytes back.
TEST(WriteWholeFile, AnExceptionFromTheOperationsLeavesNoTemporary) {
    struct ThrowingOps : FileOps {
        bool noTemporary = false;
        int Open(const std::string& path, int flags, int mode) override {
            if (noTemporary && (flags & O_CREAT)) {
                errno = EACCES;
                return -1;
            }
            return FileOps::Open(path, flags, mode);
        }
        long Write(int fd, const void* data, std::size_t size) override {
            FileOps::Write(fd, data, std::min<std::size_t>(size, 1000));
            throw std::runtime_error("gone");
        }
    };
    for (bool noTemporary : {false, true}) {
        SCOPED_TRACE(noTemporary ? "in place" : "through a temporary file");
        ThrowingOps ops;
        ops.noTemporary = noTemporary;
        TempDir dir;
        const fs::path target = dir / "gta-vc.exe";
        WriteFileBytes(target, kOld);
        EXPECT_THROW(WriteWholeFile(target, kNew, ops), std::runtime_error);
        EXPECT_EQ(ReadFileBytes(target), kOld);
        EXPECT_EQ(Names(dir.path()), std::set<std::string>{"gta-vc.exe"});
    }
}

TEST(WriteWholeFile, WritesEveryByteEvenWhenWritesComeBackShort) {
    for (const FailPlan& base : {FailPlan{}, kNoTemporary}) {
        for (std::size_t cap : {std::size_t{0}, std::size_t{1000}, std::size_t{7}}) {
            SCOPED_TRACE("at most " + std::to_string(cap) + " bytes a write");
            TempDir dir;
            const fs::path target = dir / "gta-vc.exe";
            WriteFileBytes(target, kOld);
            FailingFileOps ops(base, {FailStep::None, 1, 0, cap});

            const FileResult result = WriteWholeFile(target, kNew, ops);
            ASSERT_TRUE(result) << result.error;
            EXPECT_EQ(result.inPlace, base.step != FailStep::None);
            EXPECT_EQ(ReadFileBytes(target), kNew);
            EXPECT_EQ(ops.written(), kNew.size());
            EXPECT_EQ(Names(dir.path()), std::set<std::string>{"gta-vc.exe"});
        }
    }
}

TEST(WriteWholeFile, CreatesAMissingFileAndWritesAnEmptyOne) {
    TempDir dir;
    ASSERT_TRUE(WriteWholeFile(dir / "new.bin", kNew));
    EXPECT_EQ(ReadFileBytes(dir / "new.bin"), kNew);

    WriteFileBytes(dir / "old.bin", kOld);
    ASSERT_TRUE(WriteWholeFile(dir / "old.bin", {}));
    EXPECT_TRUE(ReadFileBytes(dir / "old.bin").empty());
}

TEST(WriteWholeFile, KeepsThePermissionsOfTheTarget) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no permission bits; their attributes are tested on their own";
#endif
    for (fs::perms perms : {fs::perms(0640), fs::perms(0755), fs::perms(0600)}) {
        TempDir dir;
        const fs::path target = dir / "gta-vc.exe";
        WriteFileBytes(target, kOld);
        fs::permissions(target, perms);
        ASSERT_TRUE(WriteWholeFile(target, kNew));
        EXPECT_EQ(Permissions(target), perms);
    }
}

// A link to the executable (absolute, relative, or through a second link) stays a link, and the
// file it names gets the bytes.
TEST(WriteWholeFile, ASymlinkStaysALinkAndItsFileIsReplaced) {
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
        ASSERT_TRUE(WriteWholeFile(dir / link, bytes));
        EXPECT_TRUE(fs::is_symlink(dir / link));
        EXPECT_EQ(ReadFileBytes(real), bytes);
    }
    EXPECT_EQ(Names(dir / "game"), std::set<std::string>{"gta-vc.exe"});
}

TEST(WriteWholeFile, ADanglingLinkGetsTheFileItNames) {
    SKIP_WITHOUT_SYMLINKS();
    TempDir dir;
    fs::create_symlink("later.bin", dir / "link");
    ASSERT_TRUE(WriteWholeFile(dir / "link", kNew));
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(ReadFileBytes(dir / "later.bin"), kNew);
}

TEST(WriteWholeFile, RefusesWhatCannotBeWritten) {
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
        const FileResult result = WriteWholeFile(target, kNew);
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error.empty());
    }
    EXPECT_EQ(ReadFileBytes(dir / "folder" / "inside"), kOld);
    EXPECT_EQ(Names(dir.path()), names);
}

// Root may write any file, so the read-only case is covered for root by the failing open above.
// On Windows this is the read-only attribute, which binds everyone.
TEST(WriteWholeFile, ARealReadOnlyFileIsRefused) {
#ifndef _WIN32
    if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
#endif
    TempDir dir;
    const fs::path target = dir / "gta-vc.exe";
    WriteFileBytes(target, kOld);
    fs::permissions(target, fs::perms(0444));
    EXPECT_FALSE(WriteWholeFile(target, kNew));
    EXPECT_EQ(ReadFileBytes(target), kOld);
}

TEST(ReadWholeFile, ReadsEveryByteOrReportsWhy) {
    TempDir dir;
    WriteFileBytes(dir / "file", kOld);
    std::vector<std::uint8_t> bytes{1, 2, 3};
    ASSERT_TRUE(ReadWholeFile(dir / "file", bytes));
    EXPECT_EQ(bytes, kOld);
    // The buffer is read into again, over what it held: nothing of a longer file stays behind,
    // and a longer file grows it.
    for (const std::vector<std::uint8_t>& other : {std::vector<std::uint8_t>(kOld.begin(), kOld.end() - 1),
                                                   std::vector<std::uint8_t>{}, kNew}) {
        WriteFileBytes(dir / "other", other);
        bytes = kOld;
        ASSERT_TRUE(ReadWholeFile(dir / "other", bytes));
        EXPECT_EQ(bytes, other);
    }

    for (const fs::path& path : {dir / "missing", dir.path()}) {
        bytes = {1, 2, 3};
        const FileResult result = ReadWholeFile(path, bytes);
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find(path.string()), std::string::npos) << result.error;
        EXPECT_TRUE(bytes.empty());
    }
}

// A buffer of 1 MiB or more is laid out in big pages: its room is rounded to them, and a buffer
// that held a file before is filled again.
TEST(ReadWholeFile, FilesAroundTheBigPageSizesAreReadExactly) {
    constexpr std::size_t kBig = std::size_t{2} << 20;
    TempDir dir;
    const fs::path path = dir / "gta-vc.exe";
    std::vector<std::uint8_t> reused;
    for (const std::size_t size : {kBig / 2 - 2, kBig / 2 - 1, kBig / 2, std::size_t{1171556}, kBig - 25, kBig - 24,
                                   kBig, kBig + 1, 2 * kBig - 24, 2 * kBig - 23, std::size_t{4395008}, kBig - 1,
                                   kBig / 2 - 1}) {
        SCOPED_TRACE(size);
        const auto bytes = Pattern(size, static_cast<std::uint8_t>(size));
        WriteFileBytes(path, bytes);
        std::vector<std::uint8_t> fresh;
        ASSERT_TRUE(ReadWholeFile(path, fresh));
        EXPECT_TRUE(fresh == bytes);
        ASSERT_TRUE(ReadWholeFile(path, reused));
        EXPECT_TRUE(reused == bytes);
        ExecutableImage image;
        ASSERT_TRUE(image.LoadImage(path, FileAccess::ReadOnly));
        EXPECT_TRUE(image.ImageData() == bytes);
    }
}

TEST(CopyWholeFile, CopiesTheBytesOnDiskOverAnyOldBackup) {
    TempDir dir;
    WriteFileBytes(dir / "gta-vc.exe", kNew);
    WriteFileBytes(dir / "gta-vc.bak", kOld);
    ASSERT_TRUE(CopyWholeFile(dir / "gta-vc.exe", dir / "gta-vc.bak"));
    EXPECT_EQ(ReadFileBytes(dir / "gta-vc.bak"), kNew);
    EXPECT_EQ(ReadFileBytes(dir / "gta-vc.exe"), kNew);
}

TEST(CopyWholeFile, AFailureKeepsTheOldBackupAndCreatesNothing) {
    TempDir dir;
    WriteFileBytes(dir / "gta-vc.exe", kNew);
    WriteFileBytes(dir / "gta-vc.bak", kOld);

    FailingFileOps failingSync({FailStep::Sync, 1});
    EXPECT_FALSE(CopyWholeFile(dir / "gta-vc.exe", dir / "gta-vc.bak", failingSync));
    EXPECT_EQ(ReadFileBytes(dir / "gta-vc.bak"), kOld);

    // A source that is gone is the cause, and names that file.
    const FileResult missing = CopyWholeFile(dir / "missing.exe", dir / "other.bak");
    EXPECT_EQ(missing.failure, FileFailure::Missing);
    EXPECT_EQ(missing.file, dir / "missing.exe");
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"gta-vc.bak", "gta-vc.exe"}));
}

}  // namespace
}  // namespace quindle
