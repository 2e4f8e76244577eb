/*
 * Hands job numbers from a shared atomic counter to up to `threads` threads, the caller among
 * them, so each number runs exactly once whichever thread takes it. A failure is stored under its
 * job's number, and the lowest-numbered one is rethrown after every worker has joined.
 */
#include "platform/system/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace sys
{
    int CountWorkerThreads()
    {
        const unsigned cores = std::thread::hardware_concurrency();
        // hardware_concurrency may report 0 when it cannot tell; 1 keeps the calling thread as the
        // only one.
        return cores > 0 ? static_cast<int>(cores) : 1;
    }

    void RunJobs(int count, int threads, const std::function<void(int)>& job)
    {
        if (count <= 0)
            return;
        const int wanted = threads > 0 ? threads : CountWorkerThreads();
        // No more threads than jobs: count 2 with threads 8 starts one worker besides the caller.
        const int used = std::min(wanted, count);
        std::vector<std::exception_ptr> failures(static_cast<size_t>(count));
        std::atomic<int>                next{ 0 };
        auto work = [&]() {
            for (int index = next.fetch_add(1); index < count; index = next.fetch_add(1))
            {
                try
                {
                    job(index);
                }
                catch (...)
                {
                    failures[static_cast<size_t>(index)] = std::current_exception();
                }
            }
        };
        std::vector<std::thread> workers;
        workers.reserve(static_cast<size_t>(used - 1));
        // The caller counts as thread number 0, so used - 1 workers start: 4 used means 3 workers.
        for (int i = 1; i < used; ++i)
        {
            try
            {
                workers.emplace_back(work);
            }
            catch (const std::exception&)
            {
                break;   // no more threads to be had: the ones started and this one do the rest
            }
        }
        work();
        for (std::thread& worker : workers)
            worker.join();
        for (const std::exception_ptr& failure : failures)
            if (failure)
                std::rethrow_exception(failure);
    }
}
