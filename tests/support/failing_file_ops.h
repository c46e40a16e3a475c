// A FileOps that does the real work but fails at chosen steps: the n-th open, creation of a new
// file, read, truncate, sync, close or rename; the n-th file written running out of space after a
// number of bytes; the n-th file read coming back with one byte changed. It can also cut every
// write short, as a pipe or a network file system may. Up to three plans combine, e.g. a folder
// that lets no file be created (every creation fails) with a failure of the write in place.
#pragma once

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "io/file_io.h"

namespace quindle::test {

enum class FailStep { None, Open, Create, Read, Differs, Write, Truncate, Sync, Close, Rename };

struct FailPlan {
    FailStep step = FailStep::None;
    // Which call of that step fails (1 = the first, 0 = every one). Write: which file written
    // (1 = the first descriptor written to); Differs: which file read.
    int occurrence = 1;
    std::size_t bytesBefore = 0;  // Write: bytes of that file written before the disk is full
    std::size_t maxPerWrite = 0;  // every write takes at most this many bytes (0 = no cap)
};

inline const char* FailStepName(FailStep step) {
    switch (step) {
        case FailStep::None: return "none";
        case FailStep::Open: return "open";
        case FailStep::Create: return "create";
        case FailStep::Read: return "read";
        case FailStep::Differs: return "read back differs";
        case FailStep::Write: return "write";
        case FailStep::Truncate: return "truncate";
        case FailStep::Sync: return "sync";
        case FailStep::Close: return "close";
        case FailStep::Rename: return "rename";
    }
    return "?";
}

class FailingFileOps : public FileOps {
public:
    explicit FailingFileOps(FailPlan plan, FailPlan also = {}, FailPlan more = {}) : plans_{plan, also, more} {}

    int Open(const std::string& path, int flags, int mode) override {
        const bool creating = (flags & O_CREAT) != 0;
        const bool failOpen = Hits(FailStep::Open, ++opens_);
        const bool failCreate = creating && Hits(FailStep::Create, ++creates_);
        if (failOpen || failCreate) return Fail(EACCES);
        const int fd = real_.Open(path, flags, mode);
        if (fd >= 0) {
            Descriptor& file = files_[fd];
            file = {};
            if ((flags & (O_WRONLY | O_RDWR)) == 0) file.readNumber = ++filesRead_;
        }
        return fd;
    }

    long Read(int fd, void* data, std::size_t size) override {
        if (Hits(FailStep::Read, ++reads_)) return Fail(EIO);
        const long count = real_.Read(fd, data, size);
        Descriptor& file = files_[fd];
        if (count > 0 && !file.changed && Hits(FailStep::Differs, file.readNumber)) {
            // What came from the disk is not what was written there.
            static_cast<unsigned char*>(data)[0] ^= 0x5A;
            file.changed = true;
        }
        return count;
    }

    long Write(int fd, const void* data, std::size_t size) override {
        ++writes_;
        Descriptor& file = files_[fd];
        if (file.writeNumber == 0) {
            file.writeNumber = static_cast<int>(writtenPerFile_.size()) + 1;
            writtenPerFile_.push_back(0);
        }
        std::size_t& written = writtenPerFile_[static_cast<std::size_t>(file.writeNumber - 1)];
        for (const FailPlan& plan : plans_) {
            if (plan.maxPerWrite != 0 && size > plan.maxPerWrite) size = plan.maxPerWrite;
        }
        for (const FailPlan& plan : plans_) {
            if (plan.step != FailStep::Write || (plan.occurrence != 0 && plan.occurrence != file.writeNumber)) continue;
            if (written >= plan.bytesBefore) return Fail(ENOSPC);
            // Write up to the limit; the next call fails, as on a disk that fills up.
            if (written + size > plan.bytesBefore) size = plan.bytesBefore - written;
        }
        const long count = real_.Write(fd, data, size);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
            written_ += static_cast<std::size_t>(count);
        }
        return count;
    }

    int Truncate(int fd, std::uint64_t length) override {
        if (Hits(FailStep::Truncate, ++truncates_)) return Fail(EIO);
        return real_.Truncate(fd, length);
    }

    int Sync(int fd) override {
        if (Hits(FailStep::Sync, ++syncs_)) return Fail(EIO);
        return real_.Sync(fd);
    }

    int Close(int fd) override {
        // The descriptor is released even when close reports an error, as on Linux.
        files_.erase(fd);
        const int result = real_.Close(fd);
        if (Hits(FailStep::Close, ++closes_)) return Fail(EIO);
        return result;
    }

    int Rename(const std::string& from, const std::string& to) override {
        if (Hits(FailStep::Rename, ++renames_)) return Fail(EXDEV);
        return real_.Rename(from, to);
    }

    // How often a step was called so far (Write: how many files were written, Differs: how many
    // files were read).
    int Calls(FailStep step) const {
        switch (step) {
            case FailStep::Open: return opens_;
            case FailStep::Create: return creates_;
            case FailStep::Read: return reads_;
            case FailStep::Differs: return filesRead_;
            case FailStep::Write: return static_cast<int>(writtenPerFile_.size());
            case FailStep::Truncate: return truncates_;
            case FailStep::Sync: return syncs_;
            case FailStep::Close: return closes_;
            case FailStep::Rename: return renames_;
            case FailStep::None: break;
        }
        return 0;
    }
    int writes() const { return writes_; }
    std::size_t written() const { return written_; }
    // Bytes written to each file, in the order the files were first written.
    const std::vector<std::size_t>& writtenPerFile() const { return writtenPerFile_; }

private:
    struct Descriptor {
        int readNumber = 0;   // which file read this is, 0 for a file opened for writing
        int writeNumber = 0;  // which file written this is, 0 until its first write
        bool changed = false;
    };

    bool Hits(FailStep step, int counter) const {
        return std::any_of(plans_.begin(), plans_.end(), [&](const FailPlan& plan) {
            return plan.step == step && (plan.occurrence == 0 || plan.occurrence == counter);
        });
    }
    static int Fail(int error) {
        errno = error;
        return -1;
    }

    std::array<FailPlan, 3> plans_;
    FileOps real_;
    std::map<int, Descriptor> files_;
    int opens_ = 0;
    int creates_ = 0;
    int reads_ = 0;
    int filesRead_ = 0;
    int truncates_ = 0;
    int syncs_ = 0;
    int closes_ = 0;
    int renames_ = 0;
    int writes_ = 0;
    std::size_t written_ = 0;
    std::vector<std::size_t> writtenPerFile_;
};

// Every single failure of a run that `observed` watched succeed: each call of each step in turn,
// each file read coming back changed, and each file written running out of space at several points
// (its first and last byte among them).
inline std::vector<FailPlan> EveryFailurePoint(const FailingFileOps& observed) {
    std::vector<FailPlan> plans;
    for (FailStep step : {FailStep::Open, FailStep::Read, FailStep::Differs, FailStep::Truncate, FailStep::Sync,
                          FailStep::Close, FailStep::Rename}) {
        for (int n = 1; n <= observed.Calls(step); ++n) plans.push_back({step, n});
    }
    const std::vector<std::size_t>& files = observed.writtenPerFile();
    for (std::size_t file = 0; file < files.size(); ++file) {
        const std::size_t total = files[file];
        std::vector<std::size_t> points{0, total == 0 ? 0 : total - 1};
        for (std::size_t eighth = 1; eighth < 8; ++eighth) points.push_back(total * eighth / 8);
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
        for (std::size_t at : points) plans.push_back({FailStep::Write, static_cast<int>(file) + 1, at});
    }
    return plans;
}

inline std::string Describe(const FailPlan& plan) {
    if (plan.step == FailStep::Write) {
        return "disk full after " + std::to_string(plan.bytesBefore) + " bytes of file #" +
               std::to_string(plan.occurrence);
    }
    return std::string(FailStepName(plan.step)) + " #" + std::to_string(plan.occurrence);
}

}  // namespace quindle::test
