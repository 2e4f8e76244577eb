/*
 * Converts a GUID to and from its decimal text. Only the 64-bit number is written or read;
 * systemIndex is left as it is.
 */
#include "platform/net/RakNetGUID.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

const RakNetGUID UNASSIGNED_RAKNET_GUID;

const char* RakNetGUID::ToString() const
{
    // 24 bytes hold the 20 digits of the largest 64-bit value plus the terminator.
    static char buffer[24];
    ToString(buffer, sizeof(buffer));
    return buffer;
}

void RakNetGUID::ToString(char* dest, size_t destSize) const
{
    if (dest != nullptr && destSize > 0)
        snprintf(dest, destSize, "%" PRIu64, g);
}

bool RakNetGUID::FromString(const char* text)
{
    // Requiring a leading digit rejects the signs and whitespace that strtoull would otherwise
    // skip.
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long value = strtoull(text, &end, 10);
    if (*end != 0 || errno == ERANGE)
        return false;
    g = value;
    return true;
}
