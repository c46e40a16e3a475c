#include "io/file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "io/file_io_native.h"
#include "io/path_text.h"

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
constexpr std::size_t kReadPiece = std::size_t{1} << 16;
constexpr int kTemporaryAttempts = 100;
// What ReadToEnd gives, besides 0 and an errno, for a file longer than it may read.
constexpr int kReadTooLong = -1;

bool IsDiskFull(int error) {
#ifdef EDQUOT
    if (error == EDQUOT) return true;
#endif
    return error == ENOSPC;
}

// What an errno says about a file that was being written or read.
FileFailure FailureOf(int error) {
    if (IsDiskFull(error)) return FileFailure::DiskFull;
    switch (error) {
        case EROFS: return FileFailure::ReadOnlyDisk;
        case EISDIR:
        case ELOOP: return FileFailure::NotAFile;
        default: return FileFailure::Other;
    }
}

std::string Describe(const char* what, const fs::path& path, int error) {
    return std::string(what) + " " + PathToUtf8(path) + ": " + std::strerror(error);
}

FileResult Failure(FileFailure failure, int error, const fs::path& file, std::string message) {
    FileResult result;
    result.ok = false;
    result.error = std::move(message);
    result.failure = failure;
    result.errorNumber = error;
    result.file = file;
    return result;
}

FileResult SystemFailure(const char* what, const fs::path& file, int error) {
    return Failure(FailureOf(error), error, file, Describe(what, file, error));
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
        if (ec) {
            return Failure(FileFailure::Other, ec.value(), current,
                           "cannot follow the link " + PathToUtf8(current) + ": " + ec.message());
        }
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return SystemFailure("cannot follow the link", path, ELOOP);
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

// A descriptor from FileOps that is closed quietly if the write is left early (an exception from
// the operations); the normal way out closes it through FileOps and checks the result.
struct OpenFile {
    int fd = -1;
    OpenFile() = default;
    explicit OpenFile(int opened) : fd(opened) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd >= 0) native::CloseQuietly(fd);
    }
    int Close(FileOps& ops) {
        const int closing = fd;
        fd = -1;
        return ops.Close(closing);
    }
};

// The temporary file while it is being written: whichever way the write is left (a failure, or
// an exception from the operations), it is closed and removed unless it was renamed into place.
struct Temporary {
    fs::path path;
    OpenFile file;
    Temporary() = default;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() {
        if (file.fd >= 0) {
            native::CloseQuietly(file.fd);
            file.fd = -1;
        }
        if (!path.empty()) native::RemoveQuietly(path);
    }
};

// Writes every byte through `ops`, however short each write comes back: 0, or the errno.
int WriteAll(FileOps& ops, int fd, std::span<const std::uint8_t> bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::size_t chunk = std::min(bytes.size() - written, kMaxWriteChunk);
        const long count = ops.Write(fd, bytes.data() + written, chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno != 0 ? errno : EIO;
        // A write that makes no progress would loop for ever; the disk is as good as full.
        if (count == 0) return ENOSPC;
        written += static_cast<std::size_t>(count);
    }
    return 0;
}

// Reads from `fd` through `ops` to the end of the file into `bytes`, sized first for `expected`
// bytes (only a hint: a longer file is read to its end): 0, or the errno, with `bytes` empty. A file
// that turns out longer than `most` bytes gives kReadTooLong, with `bytes` holding what was read:
// the buffer never grows more than one byte past `most`, the byte that shows the file too long.
int ReadToEnd(FileOps& ops, int fd, std::vector<std::uint8_t>& bytes, std::size_t expected,
              std::size_t most = kAnyFileSize) {
    SizeForFile(bytes, expected);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            const std::size_t allowed = most - filled;  // filled <= most: a longer file has returned
            bytes.resize(filled + (allowed < kReadPiece ? allowed + 1 : kReadPiece));
        }
        const long count = ops.Read(fd, bytes.data() + filled, bytes.size() - filled);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            const int error = errno != 0 ? errno : EIO;
            bytes.clear();
            return error;
        }
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
        if (filled > most) {
            bytes.resize(filled);
            return kReadTooLong;
        }
    }
    bytes.resize(filled);
    return 0;
}

// Reads the whole file through `ops`: 0, or the errno. A failing close after a complete read
// takes nothing away from what was read.
int ReadAll(FileOps& ops, const fs::path& path, std::vector<std::uint8_t>& bytes, std::size_t expected) {
    bytes.clear();
    OpenFile file(ops.Open(PathToUtf8(path), native::kOpenToRead, 0));
    if (file.fd < 0) return errno != 0 ? errno : EIO;
    // One byte more than expected shows a file that is longer without another round.
    if (const int error = ReadToEnd(ops, file.fd, bytes, expected + 1)) return error;
    file.Close(ops);
    return 0;
}

// Reads the file through `ops` piece by piece into one small buffer and compares each piece with
// `bytes` as it comes: 0 and `same`, or the errno. Nothing the size of the file is allocated.
int CompareWithFile(FileOps& ops, const fs::path& path, std::span<const std::uint8_t> bytes, bool& same) {
    same = false;
    OpenFile file(ops.Open(PathToUtf8(path), native::kOpenToRead, 0));
    if (file.fd < 0) return errno != 0 ? errno : EIO;
    std::vector<std::uint8_t> piece(kReadPiece);
    std::size_t compared = 0;
    bool differs = false;
    for (;;) {
        const long count = ops.Read(file.fd, piece.data(), piece.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno != 0 ? errno : EIO;
        if (count == 0) break;
        const auto length = static_cast<std::size_t>(count);
        // A file longer than `bytes` differs; it is still read to its end, as a whole read would.
        if (differs || length > bytes.size() - compared ||
            std::memcmp(piece.data(), bytes.data() + compared, length) != 0) {
            differs = true;
            continue;
        }
        compared += length;
    }
    file.Close(ops);
    same = !differs && compared == bytes.size();
    return 0;
}

// The file read back through `ops` must hold exactly `bytes`.
FileResult ReadBack(FileOps& ops, const fs::path& path, const fs::path& named, std::span<const std::uint8_t> bytes) {
    bool same = false;
    if (const int error = CompareWithFile(ops, path, bytes, same)) {
        return SystemFailure("cannot read back", named, error);
    }
    if (!same) {
        return Failure(FileFailure::ReadBackDiffers, 0, named,
                       "the file " + PathToUtf8(named) + " does not hold what was written to it");
    }
    return {};
}

// A read-only disk refuses every file on it, which is a cause of its own for the user.
FileResult CannotOpenForWriting(const fs::path& target, int error) {
    return Failure(error == EROFS ? FileFailure::ReadOnlyDisk : FileFailure::CannotOpenForWriting, error, target,
                   Describe("cannot write", target, error));
}

// How the atomic attempt ended: written, failed for good, or failed where a write in place may
// still succeed (the target is untouched in every case but the first).
enum class Outcome { Written, Failed, TryInPlace };
struct Attempt {
    Outcome outcome;
    FileResult result;
};

Attempt WriteThroughTemporary(const fs::path& target, std::span<const std::uint8_t> bytes, FileOps& ops,
                              const native::ExistingFile* existing) {
    Temporary temporary;
    int createError = 0;
    for (int attempt = 0; attempt < kTemporaryAttempts && temporary.file.fd < 0; ++attempt) {
        temporary.path = TemporaryBeside(target);
        temporary.file.fd = ops.Open(PathToUtf8(temporary.path), native::kOpenToCreateNew, 0666);
        createError = temporary.file.fd < 0 ? (errno != 0 ? errno : EIO) : 0;
        if (temporary.file.fd < 0 && createError != EEXIST) break;
    }
    if (temporary.file.fd < 0) {
        temporary.path.clear();
        FileResult result = SystemFailure("cannot create a temporary file beside", target, createError);
        if (createError == ENOENT || createError == ENOTDIR) {
            result.failure = FileFailure::FolderMissing;
        } else if (createError == EACCES || createError == EPERM) {
            result.failure = FileFailure::FolderRefuses;
        }
        return {Outcome::TryInPlace, result};
    }
    // Every failure from here on: the temporary is closed and removed when this returns.
    const auto fail = [&](Outcome outcome, FileResult result) {
        if (temporary.file.fd >= 0) temporary.file.Close(ops);
        return Attempt{outcome, std::move(result)};
    };

    if (existing != nullptr && native::KeepPermissions(temporary.file.fd, *existing) != 0) {
        return fail(Outcome::Failed, SystemFailure("cannot keep the permissions of", target, errno));
    }
    if (const int error = WriteAll(ops, temporary.file.fd, bytes)) {
        // A disk without room for a second copy may still take the new bytes over the old ones.
        return fail(IsDiskFull(error) ? Outcome::TryInPlace : Outcome::Failed,
                    SystemFailure("cannot write", target, error));
    }
    // Read back while the disk takes the bytes in, then wait for them to be there.
    native::StartWritingOut(temporary.file.fd);
    if (FileResult check = ReadBack(ops, temporary.path, target, bytes); !check) {
        return fail(Outcome::Failed, std::move(check));
    }
    if (ops.Sync(temporary.file.fd) != 0) return fail(Outcome::Failed, SystemFailure("cannot write", target, errno));
    if (temporary.file.Close(ops) != 0) return fail(Outcome::Failed, SystemFailure("cannot write", target, errno));
    if (ops.Rename(PathToUtf8(temporary.path), PathToUtf8(target)) != 0) {
        const int error = errno;
        // A folder that lets files be made but not replace the target (a sticky folder, a file
        // that may be written but not deleted on Windows) still lets the file be written.
        const bool refused = error == EACCES || error == EPERM || error == EBUSY;
        return fail(refused ? Outcome::TryInPlace : Outcome::Failed, SystemFailure("cannot replace", target, error));
    }
    temporary.path.clear();
    native::SyncFolder(target.parent_path());
    FileResult written;
    written.state = FileState::Written;
    return {Outcome::Written, written};
}

// Writes `bytes` over the existing target from its first byte, cuts it to their length, syncs,
// closes and reads it back. `touched` tells whether the file may have changed.
FileResult Overwrite(FileOps& ops, const fs::path& target, std::span<const std::uint8_t> bytes, bool& touched) {
    touched = false;
    OpenFile file(ops.Open(PathToUtf8(target), native::kOpenToWriteExisting, 0));
    if (file.fd < 0) {
        const int error = errno != 0 ? errno : EIO;
        if (error == ENOENT)
            return Failure(FileFailure::Missing, error, target, Describe("cannot write", target, error));
        return CannotOpenForWriting(target, error);
    }
    touched = true;
    const auto fail = [&](const char* what, int error) {
        if (file.fd >= 0) file.Close(ops);
        return SystemFailure(what, target, error);
    };
    if (const int error = WriteAll(ops, file.fd, bytes)) return fail("cannot write", error);
    if (ops.Truncate(file.fd, bytes.size()) != 0) return fail("cannot set the length of", errno);
    if (ops.Sync(file.fd) != 0) return fail("cannot write", errno);
    if (file.Close(ops) != 0) return fail("cannot write", errno);
    return ReadBack(ops, target, target, bytes);
}

// The write in place: the file's bytes held in memory, the new bytes written over them and read
// back; on any failure the held bytes are written back and read back in their turn.
FileResult WriteInPlace(const fs::path& target, std::span<const std::uint8_t> bytes, FileOps& ops) {
    std::vector<std::uint8_t> held;
    if (const int error = ReadAll(ops, target, held, bytes.size())) {
        FileResult result = SystemFailure("cannot read (to keep its bytes while it is written)", target, error);
        result.inPlace = true;
        return result;
    }
    // Left by an exception from the operations, the file gets its held bytes back through the real
    // operations, whatever it holds by then.
    struct Restorer {
        const fs::path& target;
        const std::vector<std::uint8_t>& held;
        bool armed = true;
        ~Restorer() {
            if (!armed) return;
            try {
                bool touched = false;
                Overwrite(DefaultFileOps(), target, held, touched);
            } catch (...) {
            }
        }
    } restorer{target, held};

    bool touched = false;
    FileResult result = Overwrite(ops, target, bytes, touched);
    result.inPlace = true;
    if (result) {
        restorer.armed = false;
        result.state = FileState::Written;
        return result;
    }
    if (!touched) {
        restorer.armed = false;
        return result;
    }
    bool touchedAgain = false;
    const FileResult back = Overwrite(ops, target, held, touchedAgain);
    restorer.armed = false;
    if (back) {
        result.state = FileState::Unchanged;
    } else {
        result.state = FileState::Damaged;
        result.error += "; writing its old bytes back failed too: " + back.error;
    }
    return result;
}

}  // namespace

std::string PlainCause(const FileResult& result) {
    const std::string file = PathToUtf8(result.file);
    const fs::path parent = result.file.parent_path();
    const std::string folder = parent.empty() ? std::string(".") : PathToUtf8(parent);
    switch (result.failure) {
        case FileFailure::None: return {};
        case FileFailure::CannotOpenForWriting:
            return "the file " + file +
                   " cannot be opened for writing: it is read-only, in use by a running program, or your user may "
                   "not change it";
        case FileFailure::NotAFile: return "there is a folder or something else than a file at " + file;
        case FileFailure::Missing: return "the file " + file + " is not there: it was removed or renamed";
        case FileFailure::FolderMissing: return "the folder " + folder + " does not exist";
        case FileFailure::FolderRefuses: return "the folder " + folder + " does not let your user create files in it";
        case FileFailure::DiskFull: return "there is no space left on the disk that holds " + file;
        case FileFailure::ReadOnlyDisk: return "the disk that holds " + file + " is read-only";
        case FileFailure::ReadBackDiffers:
            return "the file " + file +
                   " did not hold what was written when it was read back: the disk or another program changed it";
        case FileFailure::TooLarge: return "the file " + file + " is too large to hold in memory";
        case FileFailure::Other: break;
    }
    if (result.errorNumber != 0) {
        return "the system reported an error for " + file + ": " + std::strerror(result.errorNumber);
    }
    return "the system reported an error: " + result.error;
}

std::string PlainCauseSentence(const FileResult& result) {
    std::string sentence = PlainCause(result);
    // Every cause begins with an ASCII word, never with a name.
    if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z')
        sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
    return sentence + ".";
}

FileResult CheckWritable(const fs::path& path, FileOps& ops) {
    native::ExistingFile existing;
    // Nothing there yet: the save creates the file.
    if (!native::LookAt(path, existing)) return {};
    if (!existing.regular) {
        return Failure(FileFailure::NotAFile, EISDIR, path,
                       "cannot write " + PathToUtf8(path) + ": it is not a regular file");
    }
    // A save in place had to open the file for writing; a file the user made read-only must still
    // refuse the save, although a rename could replace it.
    const int probe = ops.Open(PathToUtf8(path), native::kOpenToWriteExisting, 0);
    if (probe < 0) return CannotOpenForWriting(path, errno != 0 ? errno : EIO);
    ops.Close(probe);
    return {};
}

FileResult WriteWholeFile(const fs::path& path, std::span<const std::uint8_t> bytes, FileOps& ops) {
    fs::path target;
    if (FileResult resolved = ResolveLinks(path, target); !resolved) return resolved;

    native::ExistingFile existing;
    const bool exists = native::LookAt(target, existing);
    if (FileResult writable = CheckWritable(target, ops); !writable) return writable;

    Attempt attempt = WriteThroughTemporary(target, bytes, ops, exists ? &existing : nullptr);
    if (attempt.outcome == Outcome::Written) {
        attempt.result.file = target;
        return attempt.result;
    }
    // Only a file that is there can be written in place; the cause stays the atomic attempt's.
    if (attempt.outcome == Outcome::Failed || !exists) return attempt.result;
    FileResult inPlace = WriteInPlace(target, bytes, ops);
    inPlace.file = target;
    return inPlace;
}

void SizeForFile(std::vector<std::uint8_t>& bytes, std::size_t size) {
    if (bytes.capacity() < size) {
        // Emptied first, the old bytes are not copied into the new room, and their memory is given
        // back before the new room is asked for.
        bytes.clear();
        bytes.shrink_to_fit();
        bytes.reserve(size);
    }
    // The bytes a buffer already holds are read over, not zeroed first: a buffer used again for
    // the next file zeroes only the room it grows by.
    bytes.resize(size);
}

namespace {

FileResult NotARegularFile(const fs::path& path) {
    return Failure(FileFailure::NotAFile, 0, path, "cannot read " + PathToUtf8(path) + ": it is not a regular file");
}

// `atLeast`: the file was found longer than `size` while it was read; its whole size is not known.
FileResult TooLargeToRead(const fs::path& path, std::uint64_t size, bool atLeast) {
    return Failure(FileFailure::TooLarge, 0, path,
                   "cannot read " + PathToUtf8(path) + ": it is too large to hold in memory (" +
                       (atLeast ? "at least " : "") + std::to_string(size) + " bytes)");
}

FileResult ReadWholeFileInto(const fs::path& path, std::vector<std::uint8_t>& bytes, std::size_t mostBytes) {
    OpenFile file(native::OpenForReading(path));
    if (file.fd < 0) {
        const int error = errno != 0 ? errno : EIO;
        if (error == ENOENT) return Failure(FileFailure::Missing, error, path, Describe("cannot read", path, error));
        // Some things cannot be opened at all (a socket gives ENXIO): what they are is the cause
        // the user needs, not the system's words for the open.
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (!ec && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status)) {
            return NotARegularFile(path);
        }
        return SystemFailure("cannot read", path, error);
    }
    native::FileKind kind = native::FileKind::Other;
    std::uint64_t length = 0;
    errno = 0;
    if (native::LookAtOpenFile(file.fd, kind, length) != 0) {
        return SystemFailure("cannot read", path, errno != 0 ? errno : EIO);
    }
    if (kind == native::FileKind::Folder) return SystemFailure("cannot read", path, EISDIR);
    if (kind != native::FileKind::Regular) return NotARegularFile(path);
    // Refused before any room is asked for.
    if (length > mostBytes) return TooLargeToRead(path, length, false);

    // The size seen is only a hint: a file that grows meanwhile is read to its end (or to the
    // limit). One byte more than the size shows the end without growing the buffer.
    const auto size = static_cast<std::size_t>(length);
    const std::size_t expected = size < std::numeric_limits<std::size_t>::max() ? size + 1 : size;
    int error = 0;
    try {
        error = ReadToEnd(DefaultFileOps(), file.fd, bytes, expected, mostBytes);
    } catch (const std::bad_alloc&) {
        error = kReadTooLong;
    } catch (const std::length_error&) {
        error = kReadTooLong;
    }
    // A failed allocation leaves `bytes` as it was before it: empty (the first room was refused) or
    // holding what was read (a file that grew).
    if (error == kReadTooLong) {
        return TooLargeToRead(path, std::max<std::uint64_t>(length, bytes.size()), bytes.size() > length);
    }
    if (error != 0) return SystemFailure("cannot read", path, error);
    return {};
}

}  // namespace

FileResult ReadWholeFile(const fs::path& path, std::vector<std::uint8_t>& bytes, std::size_t mostBytes) {
    FileResult read = ReadWholeFileInto(path, bytes, mostBytes);
    if (!read) bytes.clear();
    return read;
}

FileResult CopyWholeFile(const fs::path& from, const fs::path& backup, FileOps& ops) {
    std::vector<std::uint8_t> bytes;
    if (FileResult read = ReadWholeFile(from, bytes); !read) return read;
    return WriteWholeFile(backup, bytes, ops);
}

}  // namespace quindle
