// Every test program runs headless, also when started by hand.
#include "tests/support/ProgramStart.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
    int CountThreads()
    {
        DIR* tasks = opendir("/proc/self/task");
        if (!tasks)
            return -1;
        int count = 0;
        while (const dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
        return count;
    }

    // The GL driver's worker threads are joined when a test's device goes,
    // but the last of them can still be leaving the kernel when main returns.
    // The leak checker that runs at exit stops every thread to scan it and
    // crashes on one caught half gone, failing a test that passed; so the
    // program waits, at most two seconds, until its thread count holds still.
    void WaitForThreadsToSettle()
    {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + seconds(2);
        int last = CountThreads(), steady = 0;
        while (last > 1 && steady < 10 && steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(milliseconds(5));
            const int now = CountThreads();
            steady = now == last ? steady + 1 : 0;
            last = now;
        }
    }
}

int main(int argc, char** argv)
{
    TakeProgramStartSnapshot();
    setenv("SKARNHOLD_HEADLESS", "1", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    WaitForThreadsToSettle();
    return result;
}
