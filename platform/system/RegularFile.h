// platform/system/RegularFile.h
//
// Reading a file the game did not just write goes through here (the engine's
// checked reader, engine/DataFile.h, is built on it): the file is opened
// without waiting, so a pipe with no writer cannot hold the game, and only a
// regular file within the caller's size bound is handed back. A folder, a
// pipe or a device (/dev/zero) is refused before a byte is read. Names are
// resolved as every open is (platform/system/Paths.h).
//
// Nothing here logs: the caller says what was refused and what follows,
// with RegularFileRefusal's words. Safe to call from any thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace sys
{
    enum class RegularFile
    {
        Ok,
        Missing,      // nothing of that name, or it cannot be opened
        NotRegular,   // a folder, a pipe, a device
        TooLarge,     // more bytes than the caller allows
        Unreadable,   // opened, but a read failed
    };

    // A regular file of at most maxBytes, open for binary reading; null with
    // the reason in *status. *size receives the size whenever it was measured.
    FILE*       OpenRegularFile(const char* path, uint64_t maxBytes, RegularFile* status,
                                uint64_t* size = nullptr);
    // The whole of such a file; *bytes is empty unless the answer is Ok.
    RegularFile ReadRegularFile(const char* path, uint64_t maxBytes, std::vector<uint8_t>* bytes,
                                uint64_t* size = nullptr);
    const char* RegularFileRefusal(RegularFile status);   // "not a regular file", ... for a log line
}
