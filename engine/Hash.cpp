#include "engine/Hash.h"

#include <cstring>

namespace
{
    // The sine table of the MD5 rounds: floor(|sin(i + 1)| x 2^32).
    const uint32_t kSineTable[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
    };

    // Left rotations, four per round.
    const int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

    const uint8_t kPadding[64] = {0x80};

    inline uint32_t RotateLeft(uint32_t x, int n)
    {
        return (x << n) | (x >> (32 - n));
    }

    void DecodeBlock(uint32_t words[16], const uint8_t bytes[64])
    {
        for (int i = 0; i < 16; ++i)
            words[i] = static_cast<uint32_t>(bytes[4 * i]) | (static_cast<uint32_t>(bytes[4 * i + 1]) << 8) |
                       (static_cast<uint32_t>(bytes[4 * i + 2]) << 16) |
                       (static_cast<uint32_t>(bytes[4 * i + 3]) << 24);
    }

    void TransformBytes(uint32_t state[4], const uint8_t bytes[64])
    {
        uint32_t words[16];
        DecodeBlock(words, bytes);
        MD5Transform(state, words);
    }
}

void MD5Init(Md5Context* context)
{
    context->count[0] = 0;
    context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xEFCDAB89;
    context->state[2] = 0x98BADCFE;
    context->state[3] = 0x10325476;
}

// Whole blocks are hashed straight from the caller's data; only the ragged
// ends pass through the context's buffer.
void MD5Update(Md5Context* context, const uint8_t* data, uint32_t length)
{
    uint32_t position = (context->count[0] >> 3) & 63;
    const uint32_t previousLow = context->count[0];
    context->count[0] += length << 3;
    if (context->count[0] < previousLow)
        ++context->count[1];
    context->count[1] += length >> 29;

    uint32_t consumed = 0;
    const uint32_t room = 64 - position;
    if (position > 0 && length >= room)
    {
        memcpy(context->input + position, data, room);
        TransformBytes(context->state, context->input);
        consumed = room;
        position = 0;
    }
    if (position == 0)
    {
        for (; consumed + 64 <= length; consumed += 64)
            TransformBytes(context->state, data + consumed);
    }
    if (consumed < length)
        memcpy(context->input + position, data + consumed, length - consumed);
}

void MD5Final(Md5Context* context)
{
    uint8_t bits[8];
    for (int i = 0; i < 8; ++i)
        bits[i] = static_cast<uint8_t>(context->count[i / 4] >> (8 * (i % 4)));
    const uint32_t position = (context->count[0] >> 3) & 63;
    const uint32_t padLength = position < 56 ? 56 - position : 120 - position;
    MD5Update(context, kPadding, padLength);
    MD5Update(context, bits, sizeof(bits));
    for (int i = 0; i < 16; ++i)
        context->digest[i] = static_cast<uint8_t>(context->state[i / 4] >> (8 * (i % 4)));
}

void MD5Transform(uint32_t state[4], const uint32_t block[16])
{
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i)
    {
        const int round = i / 16;
        uint32_t f;
        int word;
        switch (round)
        {
        case 0: f = (b & c) | (~b & d); word = i; break;
        case 1: f = (d & b) | (~d & c); word = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; word = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); word = (7 * i) % 16; break;
        }
        const uint32_t rotated = RotateLeft(a + f + kSineTable[i] + block[word], kShifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}
