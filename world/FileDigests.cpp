#include "world/FileDigests.h"

#include "engine/CallJournal.h"
#include "platform/system/Paths.h"

#include <cstdio>
#include <cstring>

namespace
{
    const size_t kDigestBlockSize = 16384;
}

// Every byte read is hashed, a short last block included; a short or empty
// read ends the file.
bool GenerateFileMd5Hash(Md5Context* context, const char* path)
{
    RecordCall("GenerateFileMd5Hash");
    FILE* file = sys::OpenFile(path, "rb");
    if (file == nullptr)
        return false;
    MD5Init(context);
    uint8_t block[kDigestBlockSize];
    for (;;)
    {
        const size_t read = fread(block, 1, kDigestBlockSize, file);
        if (read > 0)
            MD5Update(context, block, static_cast<uint32_t>(read));
        if (read < kDigestBlockSize)
            break;
    }
    fclose(file);
    MD5Final(context);
    return true;
}

bool GenerateStringFromMd5(const Md5Context* context, char* text, int size)
{
    RecordCall("GenerateStringFromMd5");
    memset(text, 0, static_cast<size_t>(size));
    for (int i = 0; i < 16 && 2 * i + 2 < size; ++i)
        snprintf(text + 2 * i, 3, "%02x", context->digest[i]);
    return true;
}

bool CompareMd5Digests(const Md5Context* a, const Md5Context* b)
{
    RecordCall("CompareMd5Digests");
    return memcmp(a->digest, b->digest, sizeof(a->digest)) == 0;
}
