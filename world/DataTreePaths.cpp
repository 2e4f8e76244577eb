/*
 * Checks names taken from a map before they become paths: IsDataTreeFileName runs four refusal
 * tests on a data-file name and logs the refusal, and SanitiseWorldName rewrites a world name
 * character by character.
 */
#include "world/DataTreePaths.h"

#include "engine/Console.h"

#include <cstring>


namespace
{
    bool IsSeparator(char c)
    {
        return c == '/' || c == '\\';
    }

    bool IsAbsolute(const char* name)
    {
        if (IsSeparator(name[0]))
            return true;
        const bool letter = (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z');
        // A drive letter with a colon, so "C:x" is refused as well as "C:\x".
        return letter && name[1] == ':';
    }

    bool HasParentComponent(const char* name)
    {
        const char* start = name;
        for (const char* p = name;; ++p)
        {
            if (*p == '\0' || IsSeparator(*p))
            {
                // Components split on either separator; only one exactly ".." counts, so "a/../b"
                // is refused while "..a" and "a.." pass.
                if (p - start == 2 && start[0] == '.' && start[1] == '.')
                    return true;
                if (*p == '\0')
                    return false;
                start = p + 1;
            }
        }
    }

    bool HasControlCharacter(const char* name)
    {
        for (const char* p = name; *p != '\0'; ++p)
            if (static_cast<unsigned char>(*p) < 32 || *p == 127)
                return true;
        return false;
    }
}

bool IsDataTreeFileName(const char* name, const char* label)
{
    if (name == nullptr || name[0] == '\0')
    {
        g_Console.Printf("%s::[Refusing an empty data file name]", label);
        return false;
    }
    const size_t length = std::strlen(name);
    if (length >= kMaxDataFileName || IsAbsolute(name) || HasParentComponent(name) || HasControlCharacter(name))
    {
        // The precision caps the printed name at 260 characters, so an overlong name does not
        // flood the log.
        g_Console.Printf("%s::[Refusing data file name '%.*s' outside the data tree]", label,
                         static_cast<int>(length < kMaxDataFileName ? length : kMaxDataFileName), name);
        return false;
    }
    return true;
}

std::string SanitiseWorldName(const char* name)
{
    std::string safe;
    if (name == nullptr)
        return safe;
    // One output character per input character, so the result stops at 64 characters.
    for (const char* p = name; *p != '\0' && safe.size() < kMaxWorldName; ++p)
    {
        const char c = *p;
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '-';
        safe.push_back(keep ? c : '_');
    }
    return safe;
}
