#include "core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace quindle {

namespace fs = std::filesystem;

int FileOps::Open(const std::string& path, int flags, int mode) {
    return ::open(path.c_str(), flags, static_cast<mode_t>(mode));
}

long FileOps::Write(int fd, const void* data, std::size_t size) {
    return static_cast<long>(::write(fd, data, size));
}

int FileOps::Sync(int fd) { return ::fsync(fd); }

int FileOps::Close(int fd) { return ::close(fd); }

int FileOps::Rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }

FileOps& DefaultFileOps() {
    static FileOps ops;
    return ops;
}

namespace {

// Linux allows at most 40 links in one lookup; a longer chain is a loop.
constexpr int kMaxLinkHops = 40;
// One write call never asks for more than this, whatever the platform's limit for a single write.
constexpr std::size_t kMaxWriteChunk = std::size_t{1} << 30;
constexpr int kTemporaryAttempts = 100;

FileResult Failure(std::string message) { return FileResult{false, std::move(message)}; }

std::string Describe(const char* what, const fs::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// Follows a chain of symlinks to the file it names, so that the rename replaces that file
// and the link itself stays a link. A dangling link resolves to the file it would name.
FileResult ResolveLinks(const fs::path& path, fs::path& resolved) {
    fs::path current = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec))) {
            resolved = current;
            return {};
        }
        const fs::path target = fs::read_symlink(current, ec);
        if (ec) return Failure("cannot follow the link " + current.string() + ": " + ec.message());
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return Failure(Describe("cannot follow the link", path, ELOOP));
}

fs::path TemporaryBeside(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, "%x-%llx-%x", static_cast<unsigned>(::getpid()), ticks, counter++);
    return target.parent_path() / ("." + target.filename().string() + ".quindle-" + suffix + ".tmp");
}

// The temporary file while it is being written: whichever way the write is left (a failure, or
// an exception from the operations), it is closed and removed unless it was renamed into place.
struct Temporary {
    fs::path path;
    int fd = -1;
    Temporary() = default;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() {
        if (fd >= 0) ::close(fd);
        if (!path.empty()) ::unlink(path.c_str());
    }
};

// Makes the rename itself durable. The new file is complete either way, so a failure here is
// not reported: the target already holds the new bytes.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

FileResult WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes, FileOps& ops) {
    fs::path target;
    if (FileResult resolved = ResolveLinks(path, target); !resolved) return resolved;

    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        if (!S_ISREG(existing.st_mode)) {
            return Failure("cannot write " + target.string() + ": it is not a regular file");
        }
        // A save in place had to open the file for writing; a file the user made read-only
        // must still refuse the save, although a rename could replace it.
        const int probe = ops.Open(target.string(), O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0);
        if (probe < 0) return Failure(Describe("cannot write", target, errno));
        ops.Close(probe);
    }

    Temporary temporary;
    for (int attempt = 0; attempt < kTemporaryAttempts && temporary.fd < 0; ++attempt) {
        temporary.path = TemporaryBeside(target);
        temporary.fd = ops.Open(temporary.path.string(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (temporary.fd < 0 && errno != EEXIST) break;
    }
    if (temporary.fd < 0) {
        temporary.path.clear();
        return Failure(Describe("cannot create a temporary file beside", target, errno));
    }

    // Every failure from here on: drop the temporary, leave the target as it was.
    const auto abandon = [&](std::string message) {
        if (temporary.fd >= 0) ops.Close(temporary.fd);
        temporary.fd = -1;
        return Failure(std::move(message));
    };

    if (exists) {
        if (::fchmod(temporary.fd, existing.st_mode & 07777) != 0) {
            return abandon(Describe("cannot keep the permissions of", target, errno));
        }
        if (::fchown(temporary.fd, existing.st_uid, existing.st_gid) != 0) {
            // Only root can give a file to another owner; anyone else writes their own files,
            // which keep their owner anyway.
        }
    }

    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::size_t chunk = std::min(bytes.size() - written, kMaxWriteChunk);
        const long count = ops.Write(temporary.fd, bytes.data() + written, chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return abandon(Describe("cannot write", target, errno));
        // A write that makes no progress would loop for ever; the disk is as good as full.
        if (count == 0) return abandon(Describe("cannot write", target, ENOSPC));
        written += static_cast<std::size_t>(count);
    }
    if (ops.Sync(temporary.fd) != 0) return abandon(Describe("cannot write", target, errno));
    const int closed = ops.Close(temporary.fd);
    temporary.fd = -1;
    if (closed != 0) return abandon(Describe("cannot write", target, errno));
    if (ops.Rename(temporary.path.string(), target.string()) != 0) {
        return abandon(Describe("cannot replace", target, errno));
    }
    temporary.path.clear();
    SyncFolder(target.parent_path());
    return {};
}

FileResult ReadWholeFile(const fs::path& path, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Failure(Describe("cannot read", path, errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        ::close(fd);
        if (S_ISDIR(info.st_mode)) return Failure(Describe("cannot read", path, EISDIR));
        return Failure(error ? Describe("cannot read", path, error)
                             : "cannot read " + path.string() + ": it is not a regular file");
    }
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)));
    std::size_t filled = 0;
    for (;;) {
        // The size seen is only a hint: a file that grows meanwhile is read to its end.
        if (filled == buffer.size()) buffer.resize(buffer.size() + 65536);
        const ssize_t count = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            const int error = errno;
            ::close(fd);
            return Failure(Describe("cannot read", path, error));
        }
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
    }
    ::close(fd);
    buffer.resize(filled);
    bytes = std::move(buffer);
    return {};
}

FileResult WriteFileChecked(const fs::path& path, std::span<const std::uint8_t> bytes, FileOps& ops) {
    if (FileResult written = WriteFileAtomically(path, bytes, ops); !written) return written;
    std::vector<std::uint8_t> check;
    if (FileResult reread = ReadWholeFile(path, check); !reread) return reread;
    if (!std::equal(check.begin(), check.end(), bytes.begin(), bytes.end())) {
        return Failure("the file " + path.string() + " does not hold what was written to it");
    }
    return {};
}

FileResult CopyFileAtomically(const fs::path& from, const fs::path& backup, FileOps& ops) {
    std::vector<std::uint8_t> bytes;
    if (FileResult read = ReadWholeFile(from, bytes); !read) return read;
    return WriteFileChecked(backup, bytes, ops);
}

}  // namespace quindle
