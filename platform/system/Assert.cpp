#include "platform/system/Assert.h"
#include "platform/system/Log.h"

#include <cstdlib>

void sys::AssertFailed(const char* condition, const char* where)
{
    LogError("Assertion failed: %s (%s)", condition, where);
    abort();
}
