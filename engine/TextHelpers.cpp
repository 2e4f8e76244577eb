#include "engine/TextHelpers.h"

namespace
{
    char s_FileName[kFileNameBufferLength];
    char s_Currency[kCurrencyBufferLength];
    char s_BodyPartName[kBodyPartNameLength];
}

const char* GetFileNameFromPath(const char* path)
{
    (void)path;
    return s_FileName;
}

bool FileExists(const char* path)
{
    (void)path;
    return false;
}

int32_t GetFileLength(const char* path)
{
    (void)path;
    return 0;
}

const char* FormatCurrency(int32_t amount)
{
    (void)amount;
    return s_Currency;
}

const char* GetBodyPartName(int index)
{
    (void)index;
    return s_BodyPartName;
}

int GetBodyPartZone(int index)
{
    (void)index;
    return 0;
}

const char* GetVertexProcessingName(int mode)
{
    (void)mode;
    return "";
}

const char* YesNoText(uint8_t flag)
{
    (void)flag;
    return "";
}

const char* OnOffText(uint8_t flag)
{
    (void)flag;
    return "";
}

char* NegateStringBytes(char* text)
{
    return text;
}

void* GrowBuffer(void* pointer, size_t newSize)
{
    (void)pointer;
    (void)newSize;
    return nullptr;
}

size_t AppendToMemoryBuffer(void* bytes, size_t size, size_t count, void* buffer)
{
    (void)bytes;
    (void)size;
    (void)count;
    (void)buffer;
    return 0;
}

void PinThreadToFirstProcessor()
{
}

void TogglePairInList(int* count, uint16_t (*pairs)[2], uint16_t a, uint16_t b)
{
    (void)count;
    (void)pairs;
    (void)a;
    (void)b;
}

int PickRandomVariant(int kind)
{
    (void)kind;
    return 0;
}
