// The file operations on Windows: wide-character paths (the UTF-8 of the portable code turned
// into UTF-16), handles behind C runtime descriptors so that FileOps keeps its POSIX shape, and
// the replace of an existing file through ReplaceFileW, which keeps what Windows keeps of a file.
// A replace that the folder refuses (the user may write the file but not delete it) is reported
// as EACCES, and the portable code then writes the file in place.
#include "io/windows_api.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "io/file_io.h"
#include "io/file_io_native.h"
#include "io/path_text.h"

namespace quindle {

namespace {

// ReadFile and WriteFile take a 32-bit count.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// The errno of the POSIX call that would have failed the same way, for the messages.
int ErrnoFor(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:  // the file is in use, e.g. the game is running
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE: return EACCES;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_INVALID_NAME:
        case ERROR_DIRECTORY: return EINVAL;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_INVALID_HANDLE: return EBADF;
        default: return EIO;
    }
}

int FailWith(DWORD error) {
    errno = ErrnoFor(error);
    return -1;
}

std::wstring Wide(const std::string& utf8) { return PathFromUtf8(utf8).wstring(); }

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// Wraps an open handle in a C runtime descriptor; the descriptor owns it from then on.
int Descriptor(HANDLE handle, int flags) {
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

DWORD CreationFor(int flags) {
    if ((flags & O_CREAT) && (flags & O_EXCL)) return CREATE_NEW;
    if ((flags & O_CREAT) && (flags & O_TRUNC)) return CREATE_ALWAYS;
    if (flags & O_CREAT) return OPEN_ALWAYS;
    if (flags & O_TRUNC) return TRUNCATE_EXISTING;
    return OPEN_EXISTING;
}

}  // namespace

int FileOps::Open(const std::string& path, int flags, int /*mode: Windows files have attributes instead*/) {
    const DWORD access = (flags & O_RDWR)     ? GENERIC_READ | GENERIC_WRITE
                         : (flags & O_WRONLY) ? GENERIC_WRITE
                                              : GENERIC_READ;
    const std::wstring wide = Wide(path);
    // Windows refuses to write a read-only file for everyone; Wine, run by root, lets the write
    // through as Linux would, so the attribute is checked here as Windows does.
    const DWORD creation = CreationFor(flags);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if ((access & GENERIC_WRITE) && creation != CREATE_NEW && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_READONLY)) {
        return FailWith(ERROR_ACCESS_DENIED);
    }
    // A file opened to be read back lets others write it, as the whole-file read does; a file
    // opened for writing lets them read it only.
    const DWORD share = (access & GENERIC_WRITE) ? FILE_SHARE_READ | FILE_SHARE_DELETE
                                                 : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE handle = ::CreateFileW(wide.c_str(), access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return FailWith(::GetLastError());
    return Descriptor(handle, flags & (O_RDONLY | O_WRONLY | O_RDWR));
}

long FileOps::Read(int fd, void* data, std::size_t size) {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return FailWith(ERROR_INVALID_HANDLE);
    DWORD count = 0;
    if (!::ReadFile(handle, data, static_cast<DWORD>(std::min(size, kMaxTransfer)), &count, nullptr)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
        return FailWith(error);
    }
    return static_cast<long>(count);
}

long FileOps::Write(int fd, const void* data, std::size_t size) {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return FailWith(ERROR_INVALID_HANDLE);
    DWORD written = 0;
    if (!::WriteFile(handle, data, static_cast<DWORD>(std::min(size, kMaxTransfer)), &written, nullptr)) {
        return FailWith(::GetLastError());
    }
    return static_cast<long>(written);
}

// Sets the end of the file where the length says; the write in place then syncs and closes, so
// the file pointer that this moves is not used again.
int FileOps::Truncate(int fd, std::uint64_t length) {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return FailWith(ERROR_INVALID_HANDLE);
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(length);
    if (!::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle)) {
        return FailWith(::GetLastError());
    }
    return 0;
}

int FileOps::Sync(int fd) {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return FailWith(ERROR_INVALID_HANDLE);
    return ::FlushFileBuffers(handle) ? 0 : FailWith(::GetLastError());
}

int FileOps::Close(int fd) { return ::_close(fd); }

// An existing target is replaced with ReplaceFileW, which keeps its creation time, security and
// streams; a new one is moved into place, written through. (ReplaceFileW's own write-through flag
// is documented as not supported; the bytes were flushed before, and NTFS journals the rename.)
int FileOps::Rename(const std::string& from, const std::string& to) {
    const std::wstring source = Wide(from);
    const std::wstring target = Wide(to);
    if (::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (::ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                           nullptr)) {
            return 0;
        }
        // A target that is refused stays refused. Anything else (a file system that cannot
        // replace, or a replace left half done with the new file still under its own name) is
        // finished by the move.
        const DWORD error = ::GetLastError();
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
            error == ERROR_USER_MAPPED_FILE) {
            return FailWith(error);
        }
    }
    if (!::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return FailWith(::GetLastError());
    }
    return 0;
}

namespace native {

// Windows has no O_NONBLOCK (an open never waits for a reader) nor O_CLOEXEC (handles are not
// inherited unless asked for).
const int kOpenToWriteExisting = O_WRONLY;
const int kOpenToCreateNew = O_WRONLY | O_CREAT | O_EXCL;
const int kOpenToRead = O_RDONLY;

// The attributes a replaced file passes on; read-only never comes here, as such a file is refused.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool LookAt(const std::filesystem::path& path, ExistingFile& file) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    file.regular = (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    file.mode = attributes;
    return true;
}

int KeepPermissions(int fd, const ExistingFile& file) {
    FILE_BASIC_INFO info{};  // zero times: left as they are
    info.FileAttributes = file.mode & kKeptAttributes;
    if (info.FileAttributes == 0) return 0;
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return FailWith(ERROR_INVALID_HANDLE);
    return ::SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) ? 0 : FailWith(::GetLastError());
}

void CloseQuietly(int fd) { ::_close(fd); }

void RemoveQuietly(const std::filesystem::path& path) { ::DeleteFileW(path.c_str()); }

// Windows cannot sync a folder; the rename is as durable as Rename above made it.
void SyncFolder(const std::filesystem::path&) {}

void StartWritingOut(int) {}

unsigned ProcessId() { return static_cast<unsigned>(::GetCurrentProcessId()); }

int OpenForReading(const std::filesystem::path& path) {
    // Backup semantics let a folder be opened too, so that it is reported as one. The open never
    // waits, even for a pipe or a console; and a pipe's server gets no right to act as this user.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return FailWith(::GetLastError());
    return Descriptor(handle, _O_RDONLY);
}

int LookAtOpenFile(int fd, FileKind& kind, std::uint64_t& length) {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return FailWith(ERROR_INVALID_HANDLE);
    // A console (CON), a serial port or a pipe is no file on a disk, and a read from it may wait
    // for ever; it is told apart first, as the file information below fails for some of them.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        kind = FileKind::Other;
        length = 0;
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return FailWith(::GetLastError());
    kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder : FileKind::Regular;
    length = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    return 0;
}

}  // namespace native
}  // namespace quindle
