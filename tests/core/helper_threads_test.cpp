// Threads kept for the next shared work: each helper given work helps once and is waited for,
// the same threads serve work after work, and work never waits behind other work.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "core/helper_threads.h"

namespace quindle {
namespace {

// Counts its helpers and the threads they ran on; each help takes a little while, so that a
// wait that returned early would see it unfinished.
class CountingWork final : public SharedWork {
public:
    void Help() noexcept override {
        for (int i = 0; i < 100; ++i) std::this_thread::yield();
        const std::lock_guard<std::mutex> lock(mutex_);
        ++helped;
        threads.insert(std::this_thread::get_id());
    }

    int helped = 0;  // read after WaitForHelpers
    std::set<std::thread::id> threads;

private:
    std::mutex mutex_;
};

TEST(HelperThreads, EachHelperHelpsOnceAndTheSameThreadsServeWorkAfterWork) {
    std::set<std::thread::id> threads;
    for (int round = 0; round < 30; ++round) {
        CountingWork work;
        const std::size_t given = HelperThreads::Share(work, 3);
        ASSERT_EQ(given, 3u) << "round " << round;
        work.WaitForHelpers();
        EXPECT_EQ(work.helped, 3) << "round " << round;
        threads.insert(work.threads.begin(), work.threads.end());
    }
    // 90 helps by the kept threads, never more of them than are kept.
    EXPECT_LE(threads.size(), HelperThreads::kMost);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(HelperThreads, NoHelperIsGivenNoWork) {
    CountingWork work;
    EXPECT_EQ(HelperThreads::Share(work, 0), 0u);
    work.WaitForHelpers();
    EXPECT_EQ(work.helped, 0);
}

// Holds its helpers until released (or, should the release never come, for a long while).
class HeldWork final : public SharedWork {
public:
    void Help() noexcept override {
        std::unique_lock<std::mutex> lock(mutex_);
        ++entered_;
        changed_.notify_all();
        if (changed_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; })) ++releasedInTime;
    }

    void WaitUntilEntered(int helpers) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(30), [&] { return entered_ >= helpers; });
    }

    void Release() {
        const std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    int releasedInTime = 0;  // read after WaitForHelpers

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int entered_ = 0;
    bool released_ = false;
};

TEST(HelperThreads, WorkIsNotQueuedBehindHelpersBusyWithOtherWork) {
    // Two readings at once (the window's, and another): the second's helpers are other threads,
    // so it is done while the first's helpers are still held.
    HeldWork held;
    ASSERT_EQ(HelperThreads::Share(held, 2), 2u);
    held.WaitUntilEntered(2);
    CountingWork other;
    EXPECT_EQ(HelperThreads::Share(other, 2), 2u);
    other.WaitForHelpers();
    EXPECT_EQ(other.helped, 2);
    held.Release();
    held.WaitForHelpers();
    EXPECT_EQ(held.releasedInTime, 2);
}

}  // namespace
}  // namespace quindle
