#include "engine/Hash.h"

void MD5Init(Md5Context* context)
{
    (void)context;
}

void MD5Update(Md5Context* context, const uint8_t* data, uint32_t length)
{
    (void)context;
    (void)data;
    (void)length;
}

void MD5Final(Md5Context* context)
{
    (void)context;
}

void MD5Transform(uint32_t state[4], const uint32_t block[16])
{
    (void)state;
    (void)block;
}
