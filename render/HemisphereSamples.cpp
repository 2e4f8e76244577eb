/*
 * Loads the hemisphere sample points into the global array and count. The file is read whole (at
 * most 16 MiB) and parsed into a temporary vector. The points are copied into a freshly allocated
 * array only after the count and every coordinate have parsed. Each load starts by releasing the
 * previous array, so any failure leaves the pointer null and the count zero.
 */
#include "render/HemisphereSamples.h"

#include "engine/Console.h"
#include "engine/DataFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

D3DXVECTOR3* g_pHemispherePoints = nullptr;
int32_t      g_HemispherePointCount = 0;

namespace
{
    const uint64_t kMaxHemisphereFileBytes = 16u << 20;

    // Reads one number after the cursor; false at the end or on a non-number.
    bool NextFloat(const char*& cursor, float* value)
    {
        char* end = nullptr;
        errno = 0;
        const float v = std::strtof(cursor, &end);
        // strtof skips leading whitespace, so any spacing or line breaks can separate values.
        // Overflow or underflow counts as a failed read.
        if (end == cursor || errno == ERANGE)
            return false;
        cursor = end;
        *value = v;
        return true;
    }

    bool NextCount(const char*& cursor, long* value)
    {
        char* end = nullptr;
        errno = 0;
        // Reads in base 10 and stops at the first non-digit: a count written "12.5" reads as 12
        // and leaves ".5" as the first coordinate.
        const long v = std::strtol(cursor, &end, 10);
        if (end == cursor || errno == ERANGE)
            return false;
        cursor = end;
        *value = v;
        return true;
    }

    void ReportMissing(const char* fileName)
    {
        g_Console.Printf("*ERROR FAILED TO LOAD HEMISPHERE POINT DATA! '%s'...\n", fileName);
        printf("\n*****ERROR FAILED TO LOAD HEMISPHERE POINT DATA! '%s'!*****\n\n", fileName);
    }
}

void ReleaseHemisphereSamples()
{
    delete[] g_pHemispherePoints;
    g_pHemispherePoints = nullptr;
    g_HemispherePointCount = 0;
}

bool LoadHemisphereSamples(const char* fileName)
{
    ReleaseHemisphereSamples();
    std::vector<uint8_t> bytes;
    if (!fileName || ReadDataFile(fileName, kMaxHemisphereFileBytes, &bytes) != DATA_FILE_OK)
    {
        ReportMissing(fileName ? fileName : "");
        return false;
    }
    // The bytes are copied into a string so the text ends in a NUL, where strtol and strtof stop;
    // the byte vector has none.
    const std::string text(bytes.begin(), bytes.end());
    const char* cursor = text.c_str();
    long count = 0;
    if (!NextCount(cursor, &count) || count < 1 || count > kMaxHemisphereSamples)
    {
        g_Console.Printf("*ERROR hemisphere point data '%s' has a point count outside 1..%d!", fileName,
                         kMaxHemisphereSamples);
        return false;
    }
    // Numbers after the last triple of the count are ignored.
    std::vector<D3DXVECTOR3> points(static_cast<size_t>(count));
    for (D3DXVECTOR3& p : points)
        if (!NextFloat(cursor, &p.x) || !NextFloat(cursor, &p.y) || !NextFloat(cursor, &p.z))
        {
            g_Console.Printf("*ERROR hemisphere point data '%s' holds fewer points than its count %ld!", fileName,
                             count);
            return false;
        }
    g_pHemispherePoints = new D3DXVECTOR3[points.size()];
    std::copy(points.begin(), points.end(), g_pHemispherePoints);
    g_HemispherePointCount = static_cast<int32_t>(count);
    g_Console.Printf("Loaded hemisphere data with %d points!", g_HemispherePointCount);
    return true;
}
