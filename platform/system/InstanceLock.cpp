/*
 * Takes an exclusive per-user lock on a file so that a second copy of the program can see that one
 * is already running.
 */
#include "platform/system/InstanceLock.h"
#include "platform/system/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::string sys::InstanceLockPath()
{
    const char* named = getenv("SKARNHOLD_LOCK");
    if (named && *named)
        return named;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    std::string folder = (runtime && *runtime) ? runtime : "/tmp";
    return folder + "/skarnhold-" + std::to_string(static_cast<unsigned>(getuid())) + ".lock";
}

sys::InstanceLockResult sys::AcquireInstanceLock()
{
    std::string path = InstanceLockPath();
    // O_CREAT makes the file on first use, 0600 keeps it to this user, and O_CLOEXEC keeps
    // programs this process execs from holding the descriptor, and so the lock.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        LogError("InstanceLock::[Unable to open '%s': %s]", path.c_str(), strerror(errno));
        return InstanceLockResult::Failed;
    }
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK, which is read as another
    // copy running; any other error is a failure, and both close the descriptor.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            return InstanceLockResult::AlreadyRunning;
        LogError("InstanceLock::[Unable to lock '%s': %s]", path.c_str(), strerror(error));
        return InstanceLockResult::Failed;
    }
    // The descriptor stays open for the life of the process: it is the lock.
    return InstanceLockResult::Acquired;
}
