// platform/system/InstanceLock.h
//
// Keeps the program to one running copy per user. The lock is an advisory
// lock on "skarnhold-<uid>.lock" in $XDG_RUNTIME_DIR (else /tmp), or on the
// file that SKARNHOLD_LOCK names. It is held until the process ends, however
// it ends, because the kernel drops it with the process.
#pragma once

#include <string>

namespace sys
{
    enum class InstanceLockResult { Acquired, AlreadyRunning, Failed };

    std::string        InstanceLockPath();
    InstanceLockResult AcquireInstanceLock();
}
