// The worker pool: every job runs once whatever the thread count, each on
// its own number, and a failing job's exception reaches the caller after
// the rest have run.
#include "platform/system/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

TEST(WorkerPool, EveryJobRunsOnceOnAnyThreadCount)
{
    for (int threads : { 0, 1, 3, 64 })
    {
        SCOPED_TRACE(threads);
        std::vector<std::atomic<int>> runs(100);
        sys::RunJobs(100, threads, [&](int index) { runs[static_cast<size_t>(index)].fetch_add(1); });
        for (const std::atomic<int>& count : runs)
            EXPECT_EQ(count.load(), 1);
    }
    bool ran = false;
    sys::RunJobs(0, 4, [&](int) { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_GE(sys::CountWorkerThreads(), 1);
}

TEST(WorkerPool, TheFirstFailureByNumberReachesTheCallerAfterEveryJob)
{
    std::atomic<int> finished{ 0 };
    try
    {
        sys::RunJobs(20, 4, [&](int index) {
            if (index == 7 || index == 12)
                throw std::runtime_error(index == 7 ? "seven" : "twelve");
            finished.fetch_add(1);
        });
        FAIL() << "no exception reached the caller";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "seven");
    }
    EXPECT_EQ(finished.load(), 18);
}
