#include "platform/CBoundedWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

using namespace std::chrono_literals;

/// A gate a job can block on; shared with the job, which may outlive the test's scope.
struct Gate
{
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void Open()
    {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
    void Pass()
    {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
};

TEST(BoundedWorker, RunsJobsInTurnOnItsThread)
{
    CBoundedWorker worker;
    int value = 0;
    EXPECT_TRUE(worker.Run([&] { value = 1; }, 10s));
    EXPECT_TRUE(worker.Run([&] { value *= 5; }, 10s));
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(worker.Run([] { throw 1; }, 10s)) << "an exception ends the job, not the thread";
    EXPECT_TRUE(worker.Run([&] { value = 7; }, 10s));
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(worker.IsStuck());
}

TEST(BoundedWorker, AJobThatNeverReturnsTimesOutAndLeavesTheWorkerStuck)
{
    auto gate = std::make_shared<Gate>();
    bool laterJobRan = false;
    {
        CBoundedWorker worker;
        EXPECT_FALSE(worker.Run([gate] { gate->Pass(); }, 50ms));
        EXPECT_TRUE(worker.IsStuck());
        EXPECT_FALSE(worker.Run([&] { laterJobRan = true; }, 10s))
            << "a stuck worker fails at once";
    } // destroying a stuck worker must not wait for the job
    EXPECT_FALSE(laterJobRan);
    gate->Open(); // let the abandoned thread end
}

} // namespace
