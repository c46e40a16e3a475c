// Threads kept for the next piece of shared work. A game folder is read on every core, and the
// window reads it at each open: a thread started for each reading and ended after it costs as
// much processor time as reading a few of the folder's files (its stack, its start, its end).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace quindle {

// Work that helper threads share with the thread that hands it out: each helper given it calls
// Help once. The giver waits for its helpers (WaitForHelpers) before the work goes away.
class SharedWork {
public:
    SharedWork() = default;
    SharedWork(const SharedWork&) = delete;
    SharedWork& operator=(const SharedWork&) = delete;

    // A helper's share; a helper that comes when the work is all done finds nothing left.
    virtual void Help() noexcept = 0;

    // Returns when every helper given this work has left it.
    void WaitForHelpers();

protected:
    ~SharedWork() = default;

private:
    friend class HelperThreads;
    void Given(std::size_t helpers);
    void Left();

    std::mutex mutex_;
    std::condition_variable left_;
    std::size_t helping_ = 0;
};

class HelperThreads {
public:
    // The most helpers kept, whatever the processor.
    static constexpr std::size_t kMost = 7;

    // `work` given to up to `count` helpers: idle ones first, then new ones, at most kMost kept
    // in all; a helper busy with other work is not waited for. How many were given it (none when
    // no thread can be had). Never throws.
    static std::size_t Share(SharedWork& work, std::size_t count) noexcept;

    // The cores of this processor, asked once (the answer is read from the system each time).
    static std::size_t Cores();

private:
    class Kept;  // the threads themselves
};

}  // namespace quindle
