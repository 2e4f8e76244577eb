/*
 * Polls the count of this process's threads every 5 ms and returns once it has stayed the same ten
 * checks in a row, once only one thread is left, or once maxMs has passed.
 */
#include "platform/system/ThreadSettle.h"

#include <dirent.h>

#include <chrono>
#include <thread>

namespace
{
    const int kSettledChecks = 10;                          // the count held still this many times in a row
    const std::chrono::milliseconds kCheckInterval(5);

    int CountThreads()
    {
        DIR* tasks = opendir("/proc/self/task");
        if (!tasks)
            return -1;
        int count = 0;
        // Skips the . and .. entries; every other entry is one thread.
        while (const dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
        return count;
    }
}

void sys::WaitForThreadsToSettle(int maxMs)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(maxMs);
    // A count of -1, when /proc cannot be read, or of 1 ends the wait before any sleep.
    int last = CountThreads(), steady = 0;
    while (last > 1 && steady < kSettledChecks && steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(kCheckInterval);
        const int now = CountThreads();
        steady = now == last ? steady + 1 : 0;
        last = now;
    }
}
