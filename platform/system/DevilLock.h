// platform/system/DevilLock.h
//
// DevIL keeps one global bound image and one error stack, so two threads that
// use it at once corrupt each other's work. Every DevIL call in the program is
// made while holding this lock, from the first (ilInit) on.
#pragma once

#include <mutex>

namespace sys
{
    std::mutex& DevilMutex();
}
