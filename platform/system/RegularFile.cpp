/*
 * Opens a file for reading only when it is a regular file within a size bound, and says why one is
 * refused. OpenRegularFile resolves the path, opens it without waiting, checks the type and size
 * on the open descriptor and wraps it in a FILE. ReadRegularFile loads the whole file through it,
 * and RegularFileRefusal gives each status a word for messages.
 */
#include "platform/system/RegularFile.h"
#include "platform/system/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Opens without blocking, so that a pipe with no writer cannot hold the
    // caller; the descriptor blocks again once it is known to be a file.
    int OpenWithoutWaiting(const std::string& resolved)
    {
        int descriptor = open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return -1;
        int flags = fcntl(descriptor, F_GETFL);
        // If the flags cannot be read, the descriptor stays non-blocking.
        if (flags >= 0)
            fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
        return descriptor;
    }

    FILE* Refuse(int descriptor, sys::RegularFile* out, sys::RegularFile status)
    {
        // Closes only a descriptor that was actually opened, records the status and returns null.
        if (descriptor >= 0)
            close(descriptor);
        *out = status;
        return nullptr;
    }
}

FILE* sys::OpenRegularFile(const char* path, uint64_t maxBytes, RegularFile* status, uint64_t* size)
{
    // A null or empty path is Missing before resolving, which would otherwise name the data root
    // folder itself.
    if (!path || !path[0])
        return Refuse(-1, status, RegularFile::Missing);
    int descriptor = OpenWithoutWaiting(ResolvePath(path));
    if (descriptor < 0)
        return Refuse(-1, status, RegularFile::Missing);
    struct stat info;
    // fstat checks the very file that was opened, not whatever the path names later.
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
        return Refuse(descriptor, status, RegularFile::NotRegular);
    uint64_t bytes = static_cast<uint64_t>(info.st_size);
    // The size is given even for a file that is too large, so the caller can report it; on Missing
    // or NotRegular it is not set.
    if (size)
        *size = bytes;
    // A file of exactly maxBytes is accepted.
    if (bytes > maxBytes)
        return Refuse(descriptor, status, RegularFile::TooLarge);
    // On success the FILE owns the descriptor, and fclose closes both.
    FILE* file = fdopen(descriptor, "rb");
    if (!file)
        return Refuse(descriptor, status, RegularFile::Unreadable);
    *status = RegularFile::Ok;
    return file;
}

sys::RegularFile sys::ReadRegularFile(const char* path, uint64_t maxBytes, std::vector<uint8_t>* bytes,
                                      uint64_t* size)
{
    bytes->clear();
    RegularFile status;
    FILE* file = OpenRegularFile(path, maxBytes, &status, size);
    if (!file)
        return status;
    // The size was measured before the read; a file that grows meanwhile is
    // still cut at the bound.
    uint8_t block[65536];
    size_t got;
    // The size check runs after each fread, so once the bound is passed one more block is read but
    // not kept. With maxBytes 10 and a file grown to 100000 bytes, the first 65536 are kept and
    // the read then stops.
    while ((got = fread(block, 1, sizeof(block), file)) > 0 && bytes->size() <= maxBytes)
        bytes->insert(bytes->end(), block, block + got);
    bool failed = ferror(file) != 0;
    fclose(file);
    // A read error and a file grown past the bound both give Unreadable with bytes emptied.
    if (failed || bytes->size() > maxBytes)
    {
        bytes->clear();
        return RegularFile::Unreadable;
    }
    return RegularFile::Ok;
}

const char* sys::RegularFileRefusal(RegularFile status)
{
    switch (status)
    {
    case RegularFile::Ok:         return "read";
    case RegularFile::Missing:    return "missing";
    case RegularFile::NotRegular: return "not a regular file";
    case RegularFile::TooLarge:   return "too large";
    case RegularFile::Unreadable: break;
    }
    // Unreadable, and any value outside the enum, give "unreadable".
    return "unreadable";
}

