// Writing whole files so that a failure never leaves a mixture of old and new bytes behind, and
// saving wherever the user can write the file. The first choice is atomic: the bytes go to a
// temporary file beside the target, which is read back and only then replaces the target. Where the
// folder allows no such file (a folder under Program Files, a folder made immutable, a disk too full
// for a second copy) but the file itself opens for writing, the file is written in place, as the
// designed program did, with its old bytes held in memory: the file is read back, and on any
// failure the old bytes are written back and read back too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace quindle {

// The operations a file write goes through; tests replace them to fail at any step.
// Each behaves like the POSIX call of the same name: -1 and errno on failure. Paths are UTF-8
// (on Windows they are opened with the wide-character calls; Rename replaces an existing file
// with ReplaceFileW, a new one is moved into place with MoveFileExW).
class FileOps {
public:
    virtual ~FileOps() = default;
    virtual int Open(const std::string& path, int flags, int mode);      // like ::open
    virtual long Read(int fd, void* data, std::size_t size);             // like ::read
    virtual long Write(int fd, const void* data, std::size_t size);      // like ::write
    virtual int Truncate(int fd, std::uint64_t length);                  // like ::ftruncate
    virtual int Sync(int fd);                                            // like ::fsync
    virtual int Close(int fd);                                           // like ::close
    virtual int Rename(const std::string& from, const std::string& to);  // like ::rename
};

// The real operations.
FileOps& DefaultFileOps();

// Why a file could not be read or written, in the terms a message to the user needs.
enum class FileFailure {
    None,
    CannotOpenForWriting,  // the file is there but refuses to be written: read-only, in use, no right
    NotAFile,              // a folder (or a device, a link loop) stands where the file should be
    Missing,               // the file to read is not there
    FolderMissing,         // the folder that should hold the file is not there
    FolderRefuses,         // the folder lets no file be made in it, and there is no file to write in place
    DiskFull,              // no space left on the disk, or the user's quota used up
    ReadOnlyDisk,          // the disk (or the mount) is read-only
    ReadBackDiffers,       // the file read back does not hold what was written
    TooLarge,              // the file to read is larger than the reader allows, or than memory can hold
    Other,                 // anything else the system reports: see `error`
};

// What the target holds after a write.
enum class FileState {
    Unchanged,  // its old bytes (or still nothing, for a file that did not exist)
    Written,    // the new bytes, read back
    Damaged,    // a write in place failed and writing its old bytes back failed too
};

struct FileResult {
    bool ok = true;
    std::string error;  // what failed and why, with the file's name and the system's words; empty when ok
    FileFailure failure = FileFailure::None;
    int errorNumber = 0;  // the errno behind the failure, 0 when there was none (a read-back that differs)
    FileState state = FileState::Unchanged;
    bool inPlace = false;        // written (or tried) in place, because no temporary file could serve
    std::filesystem::path file;  // the file the failure concerns (a link's target file); empty when ok
    explicit operator bool() const { return ok; }
};

// The cause of a failure in plain words, naming the file or its folder, to go inside a sentence:
// "there is no space left on the disk that holds /games/gta-vc.exe". It begins with a lower-case
// word, never with a name.
std::string PlainCause(const FileResult& result);
// The same as a sentence of its own: capital first, full stop last.
std::string PlainCauseSentence(const FileResult& result);

// Writes `bytes` as the whole file at `path` and reads it back. First choice: a temporary file in
// the target's folder (every write checked, synced, read back and compared, the permissions of an
// existing target kept) renamed over the target. When no temporary file can be made there, or the
// disk has no room for it, or the folder does not let it replace the target, an existing target is
// written in place (see the top of this file). A symlink keeps being a link: its target file is
// written. An existing target that cannot be opened for writing (read-only, in use, a folder) is
// refused before anything is written, as a save in place would have been. On failure the file
// holds its old bytes unless `state` says Damaged; no temporary file is left behind.
FileResult WriteWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                          FileOps& ops = DefaultFileOps());

// Whether `path` can be saved over as WriteWholeFile saves: an existing regular file that opens for
// writing now, or no file yet. Refused: a read-only file, one in use by a running program (Windows),
// a folder. The open of the executable asks this, so that work is not lost at the save.
FileResult CheckWritable(const std::filesystem::path& path, FileOps& ops = DefaultFileOps());

// Makes `bytes` `size` bytes long, to be filled with a file's contents. A buffer with room enough
// keeps what it held, to be read over (only the room it grows by is zeroed); one without is emptied
// and given the room afresh, so that its old bytes are never copied. Throws as vector::reserve does.
void SizeForFile(std::vector<std::uint8_t>& bytes, std::size_t size);

// ReadWholeFile's default: any size that memory can hold.
inline constexpr std::size_t kAnyFileSize = std::numeric_limits<std::size_t>::max();

// Reads the whole file into `bytes`, using the room it already has (a reader of many files keeps
// one buffer); on failure `bytes` is left empty. Only a regular file is read: a folder, a FIFO, a
// device or a socket is refused before anything is read from it, since a FIFO or a device may wait
// for ever or never end. A file of more than `mostBytes` bytes (by its size when opened, or as it
// grows while it is read) is refused as TooLarge, and so is one that memory cannot hold.
FileResult ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
                         std::size_t mostBytes = kAnyFileSize);

// The file's current bytes on disk copied to `backup` (through WriteWholeFile). A failure to read
// `from` has a state of Unchanged: the backup was not touched.
FileResult CopyWholeFile(const std::filesystem::path& from, const std::filesystem::path& backup,
                         FileOps& ops = DefaultFileOps());

}  // namespace quindle
