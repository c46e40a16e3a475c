// The file operations on POSIX systems.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_io.h"
#include "core/file_io_native.h"

namespace quindle {

int FileOps::Open(const std::string& path, int flags, int mode) {
    return ::open(path.c_str(), flags, static_cast<mode_t>(mode));
}

long FileOps::Read(int fd, void* data, std::size_t size) { return static_cast<long>(::read(fd, data, size)); }

long FileOps::Write(int fd, const void* data, std::size_t size) {
    return static_cast<long>(::write(fd, data, size));
}

int FileOps::Truncate(int fd, std::uint64_t length) { return ::ftruncate(fd, static_cast<off_t>(length)); }

int FileOps::Sync(int fd) { return ::fsync(fd); }

int FileOps::Close(int fd) { return ::close(fd); }

int FileOps::Rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }

namespace native {

namespace {
#ifdef MADV_COLLAPSE
constexpr int kCollapse = MADV_COLLAPSE;
#else
constexpr int kCollapse = 25;  // Linux's number, for C library headers older than the call
#endif
}  // namespace

const int kOpenToWriteExisting = O_WRONLY | O_NONBLOCK | O_CLOEXEC;
const int kOpenToCreateNew = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
const int kOpenToRead = O_RDONLY | O_NONBLOCK | O_CLOEXEC;

bool LookAt(const std::filesystem::path& path, ExistingFile& file) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    file.regular = S_ISREG(info.st_mode);
    file.mode = info.st_mode & 07777;
    file.owner = info.st_uid;
    file.group = info.st_gid;
    return true;
}

int KeepPermissions(int fd, const ExistingFile& file) {
    if (::fchmod(fd, static_cast<mode_t>(file.mode)) != 0) return -1;
    if (::fchown(fd, static_cast<uid_t>(file.owner), static_cast<gid_t>(file.group)) != 0) {
        // Only root can give a file to another owner; anyone else writes their own files,
        // which keep their owner anyway.
    }
    return 0;
}

void CloseQuietly(int fd) { ::close(fd); }

void RemoveQuietly(const std::filesystem::path& path) { ::unlink(path.c_str()); }

void SyncFolder(const std::filesystem::path& folder) {
    // The new file is complete either way, so a failure here is not reported: the target
    // already holds the new bytes.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void StartWritingOut(int fd) {
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
#endif
}

unsigned ProcessId() { return static_cast<unsigned>(::getpid()); }

void ReserveLargeBuffer(std::vector<std::uint8_t>& bytes, std::size_t size) {
#ifdef MADV_HUGEPAGE
    constexpr std::size_t kBigPage = std::size_t{2} << 20;
    // What the C library adds to a block it maps on its own (16 bytes before it, 8 after):
    // a block that leaves room for them in a whole number of big pages is mapped as that many
    // big pages, which Linux places on a big-page boundary.
    constexpr std::size_t kBlockBookkeeping = 24;
    // From half a big page on, one big page costs less than the small pages it replaces (a
    // paths.ipl of the game's size is 1.2 MB): the room rounds up to whole big pages.
    constexpr std::size_t kSmallestLaidOut = kBigPage / 2;
    if (size >= kSmallestLaidOut) {
        const std::size_t pages = (size + kBlockBookkeeping + kBigPage - 1) / kBigPage;
        bytes.reserve(pages * kBigPage - kBlockBookkeeping);
        const auto data = reinterpret_cast<std::uintptr_t>(bytes.data());
        const std::uintptr_t first = data & ~(kBigPage - 1);
        const std::uintptr_t end = data + bytes.capacity();
        // Only a block mapped afresh starts at a big page; a block the library hands out again
        // from memory it already holds has its pages already, and is left as it is.
        if (data - first >= static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE))) return;
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
        // The library has written its bookkeeping into the first big page, which a small page now
        // backs; a fault there would add small pages around it. Made one big page at once, it
        // takes no more faults (Linux 6.1 and later; elsewhere the call fails and changes nothing).
        ::madvise(reinterpret_cast<void*>(first), kBigPage, kCollapse);
        return;
    }
#endif
    bytes.reserve(size);
}

int OpenForReading(const std::filesystem::path& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

int LookAtOpenFile(int fd, FileKind& kind, std::uint64_t& length) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return -1;
    kind = S_ISREG(info.st_mode) ? FileKind::Regular : S_ISDIR(info.st_mode) ? FileKind::Folder : FileKind::Other;
    length = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    return 0;
}

}  // namespace native
}  // namespace quindle
