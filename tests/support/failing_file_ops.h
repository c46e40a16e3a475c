// A FileOps that does the real work but fails at one chosen step: the n-th open, sync, close or
// rename, or the write that would go past a number of bytes. It can also cut every write short,
// as a pipe or a network file system may.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>

#include "core/file_io.h"

namespace quindle::testing {

enum class FailStep { None, Open, Write, Sync, Close, Rename };

struct FailPlan {
    FailStep step = FailStep::None;
    int occurrence = 1;              // which call of that step fails (1 = the first)
    std::size_t bytesBefore = 0;     // Write: bytes that are written before the failure
    std::size_t maxPerWrite = 0;     // every write takes at most this many bytes (0 = no cap)
};

inline const char* FailStepName(FailStep step) {
    switch (step) {
        case FailStep::None: return "none";
        case FailStep::Open: return "open";
        case FailStep::Write: return "write";
        case FailStep::Sync: return "sync";
        case FailStep::Close: return "close";
        case FailStep::Rename: return "rename";
    }
    return "?";
}

class FailingFileOps : public FileOps {
public:
    explicit FailingFileOps(FailPlan plan) : plan_(plan) {}

    int Open(const std::string& path, int flags, int mode) override {
        if (Hits(FailStep::Open, opens_)) return Fail(EACCES);
        return real_.Open(path, flags, mode);
    }

    long Write(int fd, const void* data, std::size_t size) override {
        ++writes_;
        if (plan_.maxPerWrite != 0 && size > plan_.maxPerWrite) size = plan_.maxPerWrite;
        if (plan_.step == FailStep::Write) {
            if (written_ >= plan_.bytesBefore) return Fail(ENOSPC);
            // Write up to the limit; the next call fails, as on a disk that fills up.
            if (written_ + size > plan_.bytesBefore) size = plan_.bytesBefore - written_;
        }
        const long count = real_.Write(fd, data, size);
        if (count > 0) written_ += static_cast<std::size_t>(count);
        return count;
    }

    int Sync(int fd) override {
        if (Hits(FailStep::Sync, syncs_)) return Fail(EIO);
        return real_.Sync(fd);
    }

    int Close(int fd) override {
        // The descriptor is released even when close reports an error, as on Linux.
        const int result = real_.Close(fd);
        if (Hits(FailStep::Close, closes_)) return Fail(EIO);
        return result;
    }

    int Rename(const std::string& from, const std::string& to) override {
        if (Hits(FailStep::Rename, renames_)) return Fail(EXDEV);
        return real_.Rename(from, to);
    }

    int writes() const { return writes_; }
    std::size_t written() const { return written_; }

private:
    bool Hits(FailStep step, int& counter) {
        ++counter;
        return plan_.step == step && counter == plan_.occurrence;
    }
    static int Fail(int error) {
        errno = error;
        return -1;
    }

    FailPlan plan_;
    FileOps real_;
    int opens_ = 0;
    int syncs_ = 0;
    int closes_ = 0;
    int renames_ = 0;
    int writes_ = 0;
    std::size_t written_ = 0;
};

}  // namespace quindle::testing
