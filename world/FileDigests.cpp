#include "engine/Console.h"
#include "world/FileDigests.h"

#include "engine/DataFile.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
    const size_t kDigestBlockSize = 16384;
}

// Only a regular data file is hashed, so a device or a pipe in its place is
// refused before a byte is read. Every byte read is hashed, a short last
// block included; a short or empty read ends the file, and ferror tells an
// error from the end.
bool GenerateFileMd5Hash(Md5Context* context, const char* path)
{
    FILE* file = OpenDataFile(path, kMaxDataFileBytes);
    if (file == nullptr)
        return false;
    Md5Context working;
    MD5Init(&working);
    std::vector<uint8_t> block(kDigestBlockSize);
    for (;;)
    {
        const size_t read = fread(block.data(), 1, kDigestBlockSize, file);
        if (read > 0)
            MD5Update(&working, block.data(), static_cast<uint32_t>(read));
        if (read < kDigestBlockSize)
            break;
    }
    const bool readFailed = ferror(file) != 0;
    fclose(file);
    if (readFailed)
        return false;
    MD5Final(&working);
    *context = working;
    return true;
}

bool GenerateStringFromMd5(const Md5Context* context, char* text, int size)
{
    if (text == nullptr || size < kMinMd5TextSize)
        return false;
    memset(text, 0, static_cast<size_t>(size));
    static const char kHexDigits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i)
    {
        text[2 * i] = kHexDigits[context->digest[i] >> 4];
        text[2 * i + 1] = kHexDigits[context->digest[i] & 0x0F];
    }
    return true;
}

bool CompareMd5Digests(const Md5Context* a, const Md5Context* b)
{
    return memcmp(a->digest, b->digest, sizeof(a->digest)) == 0;
}

void GetFileMd5Text(Md5Context* context, const char* path, char* text)
{
    memset(text, 0, kFileMd5TextSize);
    DataFileStatus status;
    FILE* probe = OpenDataFile(path, kMaxDataFileBytes, &status);
    if (probe == nullptr)
    {
        // A refused file (a folder, a pipe, a device) was named by the reader.
        if (status == DATA_FILE_MISSING)
            g_Console.Printf("MD5 ERROR! File '%s' doesn't exist!", path);
        return;
    }
    fclose(probe);
    if (!GenerateFileMd5Hash(context, path))
    {
        g_Console.Printf("MD5 ERROR! GenerateFileMd5Hash() FAILED!");
        return;
    }
    if (!GenerateStringFromMd5(context, text, kFileMd5TextSize))
    {
        g_Console.Printf("MD5 ERROR! GenerateStringFromMd5() FAILED!");
        memset(text, 0, kFileMd5TextSize);
    }
}
