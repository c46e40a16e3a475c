#include <fcntl.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <new>
#include <set>
#include <stdexcept>

#include "io/file_io.h"
#include "io/windows_api.h"
#include "pe/image.h"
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

// AddressSanitizer ends the process on an allocation it cannot make, where the plain allocator
// throws std::bad_alloc.
#if defined(__SANITIZE_ADDRESS__)
#define QUINDLE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUINDLE_UNDER_ASAN 1
#endif
#endif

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
        {"the target cannot be opened for writing",
         {FailStep::Open, 1},
         false,
         false,
         FileFailure::CannotOpenForWriting},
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
        {FileFailure::TooLarge, 0, "the file " + name + " is too large to hold in memory"},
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
    for (const std::vector<std::uint8_t>& other :
         {std::vector<std::uint8_t>(kOld.begin(), kOld.end() - 1), std::vector<std::uint8_t>{}, kNew}) {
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

// Sizes on either side of the half and whole 2 MiB marks, and of the game's own files, come back
// exact, read into a fresh buffer and into one that held another file before.
TEST(ReadWholeFile, FilesAroundTheBigPageSizesAreReadExactly) {
    constexpr std::size_t kBig = std::size_t{2} << 20;
    TempDir dir;
    const fs::path path = dir / "gta-vc.exe";
    std::vector<std::uint8_t> reused;
    for (const std::size_t size :
         {kBig / 2 - 2, kBig / 2 - 1, kBig / 2, std::size_t{1171556}, kBig - 25, kBig - 24, kBig, kBig + 1,
          2 * kBig - 24, 2 * kBig - 23, std::size_t{4395008}, kBig - 1, kBig / 2 - 1}) {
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

// A limit on the size: a file over it is refused, naming its size; one at it is read whole.
TEST(ReadWholeFile, AFileOverTheLimitIsRefusedAndOneAtItIsRead) {
    const struct {
        std::size_t size;
        std::size_t most;
        bool read;
    } cases[] = {
        {1000, 999, false}, {1000, 1000, true}, {0, 0, true}, {70000, 65536, false}, {70000, 70001, true},
    };
    TempDir dir;
    const fs::path path = dir / "paths.ipl";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, at most " + std::to_string(c.most));
        const auto file = Pattern(c.size, 5);
        WriteFileBytes(path, file);
        std::vector<std::uint8_t> bytes = kNew;
        const FileResult result = ReadWholeFile(path, bytes, c.most);
        EXPECT_EQ(bool(result), c.read) << result.error;
        if (c.read) {
            EXPECT_EQ(bytes, file);
            continue;
        }
        EXPECT_EQ(result.error, "cannot read " + path.string() + ": it is too large to hold in memory (" +
                                    std::to_string(c.size) + " bytes)");
        EXPECT_EQ(result.failure, FileFailure::TooLarge);
        EXPECT_EQ(result.file, path);
        EXPECT_TRUE(bytes.empty());
    }
}

#ifdef __linux__
// A file that says it is empty and then gives more (as Linux's /proc files do) is held to the limit
// as it is read, not only by the size it told.
TEST(ReadWholeFile, AFileThatGrowsPastTheLimitWhileReadIsRefused) {
    const fs::path status = "/proc/self/status";
    if (!fs::is_regular_file(status) || fs::file_size(status) != 0) GTEST_SKIP() << "no /proc file of size 0";
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(status, bytes));
    ASSERT_GT(bytes.size(), 100u);

    const FileResult refused = ReadWholeFile(status, bytes, 100);
    EXPECT_EQ(refused.error, "cannot read /proc/self/status: it is too large to hold in memory (at least 101 bytes)");
    EXPECT_EQ(refused.failure, FileFailure::TooLarge);
    EXPECT_TRUE(bytes.empty());
}
#endif

#ifndef _WIN32
// A FIFO (with no writer, or with bytes waiting in it), a socket, a device and a folder: each is
// refused by what it is, and nothing is read from it. The read runs on a thread of its own so that
// an open or a read that waits fails the test instead of hanging it.
TEST(ReadWholeFile, NeverReadsWhatIsNotARegularFile) {
    TempDir dir;
    const fs::path fifo = dir / "fifo";
    const fs::path fed = dir / "fed-fifo";
    const fs::path socket = dir / "socket";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    ASSERT_EQ(::mkfifo(fed.c_str(), 0600), 0) << std::strerror(errno);
    // Linux opens a FIFO for reading and writing at once without waiting: the bytes stay in it
    // until someone reads them.
    int feeder = ::open(fed.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(feeder, 0) << std::strerror(errno);
    ASSERT_EQ(::write(feeder, "abc", 3), 3);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0) << std::strerror(errno);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket.native().size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket.c_str(), socket.native().size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);

    const std::string notAFile = ": it is not a regular file";
    const struct {
        const char* what;
        fs::path path;
        std::string cause;
    } cases[] = {
        {"a FIFO with no writer", fifo, notAFile},
        {"a FIFO with bytes in it", fed, notAFile},
        {"a socket", socket, notAFile},
        {"a character device", "/dev/null", notAFile},
        {"a folder", dir.path(), std::string(": ") + std::strerror(EISDIR)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes{1, 2, 3};
        auto reading = std::async(std::launch::async, [&] { return ReadWholeFile(c.path, bytes); });
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the read of " << c.path << " waits";
            // Frees it: a writer that comes lets the open return, and once the last writer is gone
            // a read finds the end.
            if (c.path == fed) {
                ::close(feeder);
                feeder = -1;
            }
            const int writer = ::open(c.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) ::close(writer);
        }
        const FileResult result = reading.get();
        EXPECT_FALSE(result);
        EXPECT_EQ(result.error, "cannot read " + c.path.string() + c.cause);
        EXPECT_EQ(result.failure, FileFailure::NotAFile);
        EXPECT_EQ(result.file, c.path);
        EXPECT_TRUE(bytes.empty());
    }
    // The bytes waiting in the FIFO are all still there.
    if (feeder >= 0) {
        char left[8] = {};
        EXPECT_EQ(::read(feeder, left, sizeof left), 3);
        EXPECT_STREQ(left, "abc");
        ::close(feeder);
    }
    ::close(listener);
}

// A file far larger than memory (made sparse, so that it takes no room on the disk) is an error
// that names it, never an exception: refused by its size under a limit, and by the allocation that
// fails without one.
TEST(ReadWholeFile, AFileTooLargeForMemoryIsAnErrorNotAnException) {
    constexpr std::uint64_t kSize = std::uint64_t{40} << 30;
    TempDir dir;
    const fs::path path = dir / "huge.img";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const bool made = ::ftruncate(fd, static_cast<off_t>(kSize)) == 0;
    ::close(fd);
    if (!made) GTEST_SKIP() << "the file system makes no file of 40 GB";
    const std::string expected =
        "cannot read " + path.string() + ": it is too large to hold in memory (" + std::to_string(kSize) + " bytes)";

    std::vector<std::uint8_t> bytes{1, 2, 3};
    const FileResult limited = ReadWholeFile(path, bytes, std::size_t{1} << 30);
    EXPECT_EQ(limited.error, expected);
    EXPECT_EQ(limited.failure, FileFailure::TooLarge);
    EXPECT_TRUE(bytes.empty());

#ifdef QUINDLE_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer ends the process on an allocation it cannot make";
#endif
    // Where 40 GB can be had (a machine with more memory, or one that promises any amount), the
    // read would fill it with zeros: only the limit above is tested there. A direct call of the
    // allocation function, unlike a new-expression, is never left out by the compiler.
    void* room = ::operator new(static_cast<std::size_t>(kSize), std::nothrow);
    ::operator delete(room);
    if (room != nullptr) GTEST_SKIP() << "this machine can allocate 40 GB";

    bytes = {1, 2, 3};
    FileResult unlimited;
    EXPECT_NO_THROW(unlimited = ReadWholeFile(path, bytes));
    EXPECT_EQ(unlimited.error, expected);
    EXPECT_EQ(unlimited.failure, FileFailure::TooLarge);
    EXPECT_TRUE(bytes.empty());
}
#else
// A device name and a pipe open as a file does on Windows; each is refused by its kind before any
// read, where asking for the file's information first failed with a vague input/output error.
TEST(ReadWholeFile, NeverReadsADeviceOrAPipe) {
    TempDir dir;
    const std::wstring pipe = L"\\\\.\\pipe\\quindle-test-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE server =
        ::CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    for (const fs::path& path : {fs::path("NUL"), dir / "NUL", fs::path(pipe)}) {
        SCOPED_TRACE(path.string());
        std::vector<std::uint8_t> bytes{1, 2, 3};
        const FileResult result = ReadWholeFile(path, bytes);
        EXPECT_EQ(result.error, "cannot read " + path.string() + ": it is not a regular file");
        EXPECT_EQ(result.failure, FileFailure::NotAFile);
        EXPECT_TRUE(bytes.empty());
    }
    ::CloseHandle(server);
}
#endif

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
