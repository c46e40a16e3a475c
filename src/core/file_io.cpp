#include "core/file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/file_io_native.h"
#include "core/path_text.h"

namespace quindle {

namespace fs = std::filesystem;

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
    return std::string(what) + " " + PathToUtf8(path) + ": " + std::strerror(error);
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
        if (ec) return Failure("cannot follow the link " + PathToUtf8(current) + ": " + ec.message());
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return Failure(Describe("cannot follow the link", path, ELOOP));
}

fs::path TemporaryBeside(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, "%x-%llx-%x", native::ProcessId(), ticks, counter++);
    std::string name = ".";
    name += PathToUtf8(target.filename());
    name += ".quindle-";
    name += suffix;
    name += ".tmp";
    return target.parent_path() / PathFromUtf8(name);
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
        if (fd >= 0) native::CloseQuietly(fd);
        if (!path.empty()) native::RemoveQuietly(path);
    }
};

}  // namespace

int ProbeWriting(const fs::path& path, FileOps& ops) {
    const int probe = ops.Open(PathToUtf8(path), native::kOpenToProbeWriting, 0);
    if (probe < 0) return errno;
    ops.Close(probe);
    return 0;
}

FileResult WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes, FileOps& ops) {
    fs::path target;
    if (FileResult resolved = ResolveLinks(path, target); !resolved) return resolved;

    native::ExistingFile existing;
    const bool exists = native::LookAt(target, existing);
    if (exists) {
        if (!existing.regular) {
            return Failure("cannot write " + PathToUtf8(target) + ": it is not a regular file");
        }
        // A save in place had to open the file for writing; a file the user made read-only
        // must still refuse the save, although a rename could replace it.
        if (const int error = ProbeWriting(target, ops)) return Failure(Describe("cannot write", target, error));
    }

    Temporary temporary;
    for (int attempt = 0; attempt < kTemporaryAttempts && temporary.fd < 0; ++attempt) {
        temporary.path = TemporaryBeside(target);
        temporary.fd = ops.Open(PathToUtf8(temporary.path), native::kOpenToCreateNew, 0666);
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

    if (exists && native::KeepPermissions(temporary.fd, existing) != 0) {
        return abandon(Describe("cannot keep the permissions of", target, errno));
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
    if (ops.Rename(PathToUtf8(temporary.path), PathToUtf8(target)) != 0) {
        return abandon(Describe("cannot replace", target, errno));
    }
    temporary.path.clear();
    native::SyncFolder(target.parent_path());
    return {};
}

FileResult ReadWholeFile(const fs::path& path, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    const int fd = native::OpenForReading(path);
    if (fd < 0) return Failure(Describe("cannot read", path, errno));
    native::FileKind kind = native::FileKind::Other;
    std::uint64_t length = 0;
    errno = 0;
    if (native::LookAtOpenFile(fd, kind, length) != 0 || kind != native::FileKind::Regular) {
        const int error = errno;
        native::CloseQuietly(fd);
        if (kind == native::FileKind::Folder) return Failure(Describe("cannot read", path, EISDIR));
        return Failure(error ? Describe("cannot read", path, error)
                             : "cannot read " + PathToUtf8(path) + ": it is not a regular file");
    }
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(length));
    std::size_t filled = 0;
    for (;;) {
        // The size seen is only a hint: a file that grows meanwhile is read to its end.
        if (filled == buffer.size()) buffer.resize(buffer.size() + 65536);
        const long count = native::ReadSome(fd, buffer.data() + filled, buffer.size() - filled);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            const int error = errno;
            native::CloseQuietly(fd);
            return Failure(Describe("cannot read", path, error));
        }
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
    }
    native::CloseQuietly(fd);
    buffer.resize(filled);
    bytes = std::move(buffer);
    return {};
}

FileResult WriteFileChecked(const fs::path& path, std::span<const std::uint8_t> bytes, FileOps& ops) {
    if (FileResult written = WriteFileAtomically(path, bytes, ops); !written) return written;
    std::vector<std::uint8_t> check;
    if (FileResult reread = ReadWholeFile(path, check); !reread) return reread;
    if (!std::equal(check.begin(), check.end(), bytes.begin(), bytes.end())) {
        return Failure("the file " + PathToUtf8(path) + " does not hold what was written to it");
    }
    return {};
}

FileResult CopyFileAtomically(const fs::path& from, const fs::path& backup, FileOps& ops) {
    std::vector<std::uint8_t> bytes;
    if (FileResult read = ReadWholeFile(from, bytes); !read) return read;
    return WriteFileChecked(backup, bytes, ops);
}

}  // namespace quindle
