/*
 * Checks where the single-instance lock file lives, and that a second acquire in the same process
 * is refused while the first lock is held. SKARNHOLD_LOCK overrides the path; otherwise the file
 * sits in XDG_RUNTIME_DIR, or in /tmp when that is unset.
 */
#include "platform/system/InstanceLock.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(InstanceLock, SecondHolderIsRefusedUntilTheProcessEnds)
{
    TempRoot root;
    std::string lockPath = root.Native("game.lock");
    setenv("SKARNHOLD_LOCK", lockPath.c_str(), 1);
    EXPECT_EQ(sys::InstanceLockPath(), lockPath);
    EXPECT_EQ(sys::AcquireInstanceLock(), sys::InstanceLockResult::Acquired);
    EXPECT_EQ(sys::AcquireInstanceLock(), sys::InstanceLockResult::AlreadyRunning);
    unsetenv("SKARNHOLD_LOCK");
}

TEST(InstanceLock, DefaultsToTheRuntimeFolder)
{
    setenv("XDG_RUNTIME_DIR", "/run/user/77", 1);
    std::string path = sys::InstanceLockPath();
    EXPECT_EQ(path.rfind("/run/user/77/skarnhold-", 0), 0u) << path;
    EXPECT_NE(path.find(".lock"), std::string::npos);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(sys::InstanceLockPath().rfind("/tmp/skarnhold-", 0), 0u);
}
