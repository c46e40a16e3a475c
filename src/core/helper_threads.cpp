#include "core/helper_threads.h"

#include <thread>
#include <vector>

namespace quindle {

void SharedWork::Given(std::size_t helpers) {
    const std::lock_guard<std::mutex> lock(mutex_);
    helping_ += helpers;
}

void SharedWork::Left() {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Notified under the lock: the waiter may end the work (and this object) once it sees none.
    if (--helping_ == 0) left_.notify_all();
}

void SharedWork::WaitForHelpers() {
    std::unique_lock<std::mutex> lock(mutex_);
    left_.wait(lock, [this] { return helping_ == 0; });
}

// The kept threads. Each waits for work handed to it; work handed out waits in `given_` for a
// thread that is already counted for it (an idle one, or one started for it), so that no work
// waits behind another's. Ended at the program's end: the threads finish what they were given
// and are joined.
class HelperThreads::Kept {
public:
    Kept() {
        // Room for as much given work as there can be threads: handing work out never allocates.
        given_.reserve(HelperThreads::kMost);
        threads_.reserve(HelperThreads::kMost);
    }

    ~Kept() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;

    std::size_t Share(SharedWork& work, std::size_t count) noexcept {
        std::size_t given = 0;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (ending_) return 0;
            for (; given < count && idle_ > 0; ++given) {
                --idle_;
                given_.push_back(&work);
            }
            for (; given < count && threads_.size() < HelperThreads::kMost; ++given) {
                try {
                    threads_.emplace_back([this] { Serve(); });
                } catch (...) {
                    break;  // no thread (or no memory for one) to be had: the giver does the rest
                }
                given_.push_back(&work);
            }
            // Counted before any helper can take it: a helper leaves it only after the lock is let go.
            if (given > 0) work.Given(given);
        }
        for (std::size_t i = 0; i < given; ++i) wake_.notify_one();
        return given;
    }

private:
    void Serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !given_.empty() || ending_; });
            if (given_.empty()) return;  // the program ends
            SharedWork* work = given_.back();
            given_.pop_back();
            lock.unlock();
            work->Help();
            work->Left();
            lock.lock();
            ++idle_;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<SharedWork*> given_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;  // threads waiting and not yet counted for work given
    bool ending_ = false;
};

std::size_t HelperThreads::Share(SharedWork& work, std::size_t count) noexcept {
    if (count == 0) return 0;
    try {
        static Kept kept;
        return kept.Share(work, count);
    } catch (...) {
        return 0;  // the kept threads' first room could not be had
    }
}

std::size_t HelperThreads::Cores() {
    static const std::size_t cores = std::thread::hardware_concurrency();
    return cores;
}

}  // namespace quindle
