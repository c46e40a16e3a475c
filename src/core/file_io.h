// Writing whole files so that a failure can never leave a damaged file behind: the bytes go to a
// temporary file beside the target, and only a complete, synced temporary replaces it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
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
    virtual int Open(const std::string& path, int flags, int mode);  // like ::open
    virtual long Write(int fd, const void* data, std::size_t size);   // like ::write
    virtual int Sync(int fd);                                         // like ::fsync
    virtual int Close(int fd);                                        // like ::close
    virtual int Rename(const std::string& from, const std::string& to);  // like ::rename
};

// The real operations.
FileOps& DefaultFileOps();

struct FileResult {
    bool ok = true;
    std::string error;  // what failed and why, for the user; empty when ok
    explicit operator bool() const { return ok; }
};

// Writes `bytes` to a temporary file in the target's folder, checks every write, syncs, keeps the
// permissions of an existing target, and renames it over the target. A symlink keeps being a link: its
// target file is replaced. On any failure the original file is untouched, the temporary removed.
// An existing target that cannot be opened for writing (read-only, a folder) is refused before
// anything is written, as a save in place would have been.
FileResult WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                               FileOps& ops = DefaultFileOps());

// WriteFileAtomically, then the file is read back and compared before success is reported.
FileResult WriteFileChecked(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                            FileOps& ops = DefaultFileOps());

// Whether an existing file can be opened for writing now, as a save in place would open it: 0, or
// the errno that tells why not (read-only, in use by a running program on Windows).
int ProbeWriting(const std::filesystem::path& path, FileOps& ops = DefaultFileOps());

// Reads the whole file; on failure `bytes` is left empty.
FileResult ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes);

// The file's current bytes on disk copied to `backup` (through WriteFileChecked).
FileResult CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& backup,
                              FileOps& ops = DefaultFileOps());

}  // namespace quindle
