// platform/system/ThreadSettle.h
//
// Waiting, at the end of a program, until its threads stop coming and going.
// The GL driver joins its worker threads when a device goes, but the last of
// them can still be leaving the kernel when main returns; the leak checker of
// a sanitizer build, which runs at exit, stops every thread to scan it and
// crashes on one caught half gone, failing a run that went well. A thread
// that stays (an audio thread) does not hold the wait up: the wait ends once
// the count has held still for a short while, or after `maxMs`.
#pragma once

namespace sys
{
    void WaitForThreadsToSettle(int maxMs);

    // True in a build whose leak checker runs at exit.
    constexpr bool LeakCheckRunsAtExit()
    {
#if defined(__SANITIZE_ADDRESS__)
        return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        return true;
#else
        return false;
#endif
#else
        return false;
#endif
    }
}
