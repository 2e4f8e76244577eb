// platform/system/WorkerPool.h
//
// Runs a numbered set of independent jobs on several threads and waits for
// them all. Each job is given its number and writes only what belongs to that
// number, so the caller reads the results in number order afterwards and the
// outcome is the same whatever the thread count: the threads only decide
// when a job runs, never what it makes.
//
// Threads: the jobs run on worker threads and on the calling thread; a job
// must not log (the log is the main thread's) nor touch the device. A job
// that throws has its exception kept and the first one, by job number, is
// thrown again on the calling thread after every job has ended.
#pragma once

#include <functional>

namespace sys
{
    // The number of threads to use when the caller asks for 0: the machine's
    // cores, at least 1.
    int CountWorkerThreads();

    // Runs job(0) to job(count - 1), on at most `threads` threads (0: every
    // core), the calling thread among them; returns when all have ended.
    void RunJobs(int count, int threads, const std::function<void(int)>& job);
}
