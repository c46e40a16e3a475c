// A FileOps that does the real work but fails at one chosen step: the n-th open, sync, close or
// rename, or the write that would go past a number of bytes. It can also cut every write short,
// as a pipe or a network file system may.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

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

    // How often a step was called so far (for Write: how many calls).
    int Calls(FailStep step) const {
        switch (step) {
            case FailStep::Open: return opens_;
            case FailStep::Write: return writes_;
            case FailStep::Sync: return syncs_;
            case FailStep::Close: return closes_;
            case FailStep::Rename: return renames_;
            case FailStep::None: break;
        }
        return 0;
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

// Every way to fail a run that `observed` watched succeed: each call of each step in turn, and
// the disk filling up at several points of the bytes written (the first and the last byte among them).
inline std::vector<FailPlan> EveryFailurePoint(const FailingFileOps& observed) {
    std::vector<FailPlan> plans;
    for (FailStep step : {FailStep::Open, FailStep::Sync, FailStep::Close, FailStep::Rename}) {
        for (int n = 1; n <= observed.Calls(step); ++n) plans.push_back({step, n});
    }
    const std::size_t total = observed.written();
    std::vector<std::size_t> points{0, total == 0 ? 0 : total - 1};
    for (std::size_t eighth = 1; eighth < 8; ++eighth) points.push_back(total * eighth / 8);
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (std::size_t at : points) plans.push_back({FailStep::Write, 1, at});
    return plans;
}

inline std::string Describe(const FailPlan& plan) {
    std::string text = std::string(FailStepName(plan.step)) + " #" + std::to_string(plan.occurrence);
    if (plan.step == FailStep::Write) text = "disk full after " + std::to_string(plan.bytesBefore) + " bytes";
    return text;
}

}  // namespace quindle::testing
