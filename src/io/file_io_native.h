// What the whole-file write and read need from the operating system besides FileOps:
// one implementation for POSIX systems (file_io_posix.cpp), one for Windows (file_io_windows.cpp).
// Functions that can fail return -1 and set errno, as FileOps does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace quindle::native {

// FileOps::Open flags: opening an existing file for writing, without creating, truncating or
// waiting on a FIFO (the check that it may be written, and the write in place); creating a
// temporary file that must not exist yet; reading a file back.
extern const int kOpenToWriteExisting;
extern const int kOpenToCreateNew;
extern const int kOpenToRead;

// What a file that is about to be replaced has and the new file must keep.
struct ExistingFile {
    bool regular = false;
    unsigned mode = 0;        // POSIX permission bits; on Windows the file attributes
    unsigned long owner = 0;  // POSIX user and group
    unsigned long group = 0;
};

// False when nothing can be found at `path` (or it cannot be looked at).
bool LookAt(const std::filesystem::path& path, ExistingFile& file);

// Gives the open temporary file what the replaced file had. On Windows the replace itself keeps
// the attributes and the security of the replaced file, so nothing is done here.
int KeepPermissions(int fd, const ExistingFile& file);

// Clean-up that cannot report anything: the caller already has an error or a result.
void CloseQuietly(int fd);
void RemoveQuietly(const std::filesystem::path& path);

// Makes a rename in `folder` durable, where the system needs that to be asked for.
void SyncFolder(const std::filesystem::path& folder);

// Asks the system to start putting what was written to `fd` on the disk, without waiting: the
// file is read back while the disk works, and the sync that follows waits for less. Only
// advice; where there is no such call, nothing is done.
void StartWritingOut(int fd);

unsigned ProcessId();

// Reading: open, and tell the kind and length of the open file (FileOps::Read reads it).
// The open never waits: a FIFO without a writer opens at once, to be refused by its kind.
// LookAtOpenFile leaves a regular file ready to be read as usual (the POSIX open's non-blocking
// flag taken off); anything else is only looked at, never read.
enum class FileKind { Regular, Folder, Other };
int OpenForReading(const std::filesystem::path& path);
int LookAtOpenFile(int fd, FileKind& kind, std::uint64_t& length);

}  // namespace quindle::native
