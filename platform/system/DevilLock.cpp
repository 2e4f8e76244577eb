#include "platform/system/DevilLock.h"

std::mutex& sys::DevilMutex()
{
    static std::mutex mutex;
    return mutex;
}
