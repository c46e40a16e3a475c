// The file operations on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/file_io.h"
#include "io/file_io_native.h"

namespace quindle {

int FileOps::Open(const std::string& path, int flags, int mode) {
    return ::open(path.c_str(), flags, static_cast<mode_t>(mode));
}

long FileOps::Read(int fd, void* data, std::size_t size) { return static_cast<long>(::read(fd, data, size)); }

long FileOps::Write(int fd, const void* data, std::size_t size) { return static_cast<long>(::write(fd, data, size)); }

int FileOps::Truncate(int fd, std::uint64_t length) { return ::ftruncate(fd, static_cast<off_t>(length)); }

int FileOps::Sync(int fd) { return ::fsync(fd); }

int FileOps::Close(int fd) { return ::close(fd); }

int FileOps::Rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }

namespace native {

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

// Without O_NONBLOCK, opening a FIFO that has no writer (or a terminal without carrier) waits for
// ever; with it the open returns at once and the kind of the open file decides.
int OpenForReading(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

int LookAtOpenFile(int fd, FileKind& kind, std::uint64_t& length) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return -1;
    kind = S_ISREG(info.st_mode) ? FileKind::Regular : S_ISDIR(info.st_mode) ? FileKind::Folder : FileKind::Other;
    length = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    if (kind == FileKind::Regular) {
        // Linux ignores the flag for regular files, but a file system or system that honours it
        // could answer a read with EAGAIN instead of the bytes.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return -1;
    }
    return 0;
}

}  // namespace native
}  // namespace quindle
