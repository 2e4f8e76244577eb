// platform/system/Assert.h
//
// A check for programming errors that stays on in every build: it reports the
// failed condition and where it was made, then stops the program.
#pragma once

namespace sys
{
    [[noreturn]] void AssertFailed(const char* condition, const char* where);
}

#define SK_ASSERT(condition, where) \
    do { if (!(condition)) ::sys::AssertFailed(#condition, where); } while (0)
