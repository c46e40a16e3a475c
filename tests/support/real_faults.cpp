/*
 * Brings about two real file system conditions through Linux system calls and undoes them in the
 * destructors. Each constructor tries its set-up and records either success in a flag or the
 * reason for failure in why_, and each destructor acts only if that flag is set. On other systems
 * the same classes compile but report failure.
 */
#include "support/real_faults.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace quindle::test {

namespace fs = std::filesystem;

#ifdef __linux__
namespace {

const char kFiller[] = "filler";

// Sets or clears the immutable attribute of a folder, as chattr does: 0, or the errno.
int SetImmutable(const fs::path& folder, bool on) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int flags = 0;
    int error = 0;
    // Reads the flags first so that only the immutable bit changes and the folder's other
    // attributes stay.
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        error = errno;
    } else {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        // The errno is kept before close, which may set it anew.
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) error = errno;
    }
    ::close(fd);
    return error;
}

std::size_t FreeBytes(const fs::path& folder) {
    struct statvfs info {};
    // 0 on failure ends the loop in LeaveFree, which runs only while more than its target is free.
    if (::statvfs(folder.c_str(), &info) != 0) return 0;
    return static_cast<std::size_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace

ImmutableFolder::ImmutableFolder(fs::path folder) : folder_(std::move(folder)) {
    if (const int error = SetImmutable(folder_, true)) {
        why_ = "cannot make " + folder_.string() +
               " immutable (chattr +i needs root and a file system that has the "
               "attribute): " +
               std::strerror(error);
        return;
    }
    set_ = true;
}

ImmutableFolder::~ImmutableFolder() {
    if (set_) SetImmutable(folder_, false);
}

SmallDisk::SmallDisk(fs::path folder, std::size_t bytes) : folder_(std::move(folder)) {
    std::error_code ec;
    // The error is not looked at: if the folder is missing, the mount below fails and why_ tells
    // of that.
    fs::create_directories(folder_, ec);
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why_ = "cannot mount a small tmpfs on " + folder_.string() +
               " (mounting needs root, outside a container that "
               "forbids it): " +
               std::strerror(errno);
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    if (!mounted_) return;
    // A save makes the executable's folder the current one; the disk cannot go while it is.
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    if (!ec && current.string().rfind(folder_.string(), 0) == 0) fs::current_path(folder_.parent_path(), ec);
    // A plain unmount fails while something still uses the disk; the lazy one takes it out of the
    // tree at once and lets it go with its last user.
    if (::umount(folder_.c_str()) != 0) ::umount2(folder_.c_str(), MNT_DETACH);
}

// Appends to the filler, so repeated calls only shrink the free space; Empty gives it back.
void SmallDisk::LeaveFree(std::size_t bytes) {
    const fs::path filler = folder_ / kFiller;
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::vector<char> page(4096, 'x');
    while (FreeBytes(folder_) > bytes) {
        // With 4096-byte pages, 12288 bytes free and a target of 10000, this writes 2288 bytes,
        // which take a whole page and leave 8192 free.
        const std::size_t wanted = std::min(page.size(), FreeBytes(folder_) - bytes);
        // Without this stop, a disk that refuses more data would keep the loop going forever.
        if (::write(fd, page.data(), wanted) <= 0) break;
    }
    ::close(fd);
}

void SmallDisk::Empty() { ::unlink((folder_ / kFiller).c_str()); }

#else  // not Linux

// set_ stays false, so ok() tells the test to skip.
ImmutableFolder::ImmutableFolder(fs::path folder) : folder_(std::move(folder)) {
    why_ = "the immutable attribute of a folder (chattr +i) exists on Linux only";
}
ImmutableFolder::~ImmutableFolder() = default;

SmallDisk::SmallDisk(fs::path folder, std::size_t) : folder_(std::move(folder)) {
    why_ = "mounting a small tmpfs is possible on Linux only";
}
SmallDisk::~SmallDisk() = default;
void SmallDisk::LeaveFree(std::size_t) {}
void SmallDisk::Empty() {}

#endif

}  // namespace quindle::test
