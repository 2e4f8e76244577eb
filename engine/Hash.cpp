/*
 * Computes MD5 digests incrementally. MD5Init sets the four state words and zeroes the bit count,
 * MD5Update may be called any number of times to feed bytes, and MD5Final pads the message and
 * writes the 16-byte digest into the context. MD5Update keeps partial 64-byte blocks in the
 * context's input and sends each full block through TransformBytes, which turns the bytes into
 * little-endian words for MD5Transform's 64 fixed steps. The position within the current block is
 * not stored; it comes from the context's count of message bits. Calls must run Init, then Update,
 * then Final.
 */
#include "engine/Hash.h"

#include "Common/ByteOrder.h"

#include <bit>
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

    // Only the first byte is 0x80 and the other 63 are zero: a single one bit followed by zeros.
    // MD5Final takes between 1 and 64 of these bytes.
    const uint8_t kPadding[64] = {0x80};

    inline uint32_t RotateLeft(uint32_t x, int n)
    {
        // Every call in this file passes n between 4 and 23, so neither shift is by 32, which is
        // undefined for a 32-bit value.
        return (x << n) | (x >> (32 - n));
    }

    // One step of each round: a = b + ((a + f(b, c, d) + word + sine) <<< shift).
    inline void StepF(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t word, int shift, uint32_t sine)
    {
        // f is the bitwise choice of c where b is set and d elsewhere, written as d ^ (b & (c ^
        // d)) to save an operation.
        a = b + RotateLeft(a + (d ^ (b & (c ^ d))) + word + sine, shift);
    }

    inline void StepG(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t word, int shift, uint32_t sine)
    {
        // Picks b where d is set and c elsewhere: where a bit of d is 1 the expression gives c ^
        // (b ^ c), which is b.
        a = b + RotateLeft(a + (c ^ (d & (b ^ c))) + word + sine, shift);
    }

    inline void StepH(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t word, int shift, uint32_t sine)
    {
        a = b + RotateLeft(a + (b ^ c ^ d) + word + sine, shift);
    }

    inline void StepI(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t word, int shift, uint32_t sine)
    {
        // The ~ flips all 32 bits of d before the OR.
        a = b + RotateLeft(a + (c ^ (b | ~d)) + word + sine, shift);
    }

    // The block's bytes are little-endian words, as this machine's are.
    void DecodeBlock(uint32_t words[16], const uint8_t bytes[64])
    {
        // On a little-endian machine the bytes already have the word layout, so one copy replaces
        // sixteen loads, and the return skips the loop.
        if constexpr (std::endian::native == std::endian::little)
        {
            memcpy(words, bytes, 64);
            return;
        }
        // Other byte orders build each word with GetU32 from the four bytes starting at offset 4
        // i.
        for (int i = 0; i < 16; ++i)
            words[i] = GetU32(bytes + 4 * i);
    }

    void TransformBytes(uint32_t state[4], const uint8_t bytes[64])
    {
        uint32_t words[16];
        // Decoding into a local array lets MD5Update pass blocks at any byte alignment, straight
        // from the caller's data.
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
    // The byte offset within the current block, taken from the bit count. After 100 bytes,
    // count[0] is 800, 800 >> 3 is 100, and 100 & 63 is 36.
    uint32_t position = (context->count[0] >> 3) & 63;
    const uint32_t previousLow = context->count[0];
    // length << 3 can carry out of the low word. The wrapped sum is then smaller than before,
    // which adds the carry to count[1].
    context->count[0] += length << 3;
    if (context->count[0] < previousLow)
        ++context->count[1];
    // Adds the top three bits of length, which the shift by 3 pushed out of the low word.
    context->count[1] += length >> 29;

    uint32_t consumed = 0;
    const uint32_t room = 64 - position;
    // With position 36 and 100 new bytes, 28 bytes fill the buffer and are hashed. The loop then
    // hashes one block of 64 (28 + 64 = 92 <= 100), and the last 8 bytes go to the start of the
    // buffer.
    if (position > 0 && length >= room)
    {
        memcpy(context->input + position, data, room);
        TransformBytes(context->state, context->input);
        consumed = room;
        position = 0;
    }
    // When the new bytes cannot fill the buffer, position stays nonzero, the loop is skipped, and
    // all of them are appended behind the buffered ones.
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
    // The bit count becomes eight little-endian bytes, low word first. It is read before padding,
    // because MD5Update adds the padding to count.
    uint8_t bits[8];
    for (int i = 0; i < 8; ++i)
        bits[i] = static_cast<uint8_t>(context->count[i / 4] >> (8 * (i % 4)));
    const uint32_t position = (context->count[0] >> 3) & 63;
    // The padding brings the position to 56, leaving exactly 8 bytes of the block for the length.
    // At position 60 it is 120 - 60 = 60 bytes, and 60 + 60 = 120 lands on byte 56 of the next
    // block.
    const uint32_t padLength = position < 56 ? 56 - position : 120 - position;
    MD5Update(context, kPadding, padLength);
    // These 8 bytes complete the last block, so MD5Update hashes it and state holds the final
    // value.
    MD5Update(context, bits, sizeof(bits));
    // Each state word is written little-endian, state[0] first.
    for (int i = 0; i < 16; ++i)
        context->digest[i] = static_cast<uint8_t>(context->state[i / 4] >> (8 * (i % 4)));
}

// Written out step by step: the rounds' functions, words and shifts are fixed,
// so nothing is chosen at run time inside the block.
void MD5Transform(uint32_t state[4], const uint32_t block[16])
{
    // Working copies. Each step updates one of them and rotates the roles of the other three for
    // the next step.
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    StepF(a, b, c, d, block[0], 7, kSineTable[0]);
    StepF(d, a, b, c, block[1], 12, kSineTable[1]);
    StepF(c, d, a, b, block[2], 17, kSineTable[2]);
    StepF(b, c, d, a, block[3], 22, kSineTable[3]);
    StepF(a, b, c, d, block[4], 7, kSineTable[4]);
    StepF(d, a, b, c, block[5], 12, kSineTable[5]);
    StepF(c, d, a, b, block[6], 17, kSineTable[6]);
    StepF(b, c, d, a, block[7], 22, kSineTable[7]);
    StepF(a, b, c, d, block[8], 7, kSineTable[8]);
    StepF(d, a, b, c, block[9], 12, kSineTable[9]);
    StepF(c, d, a, b, block[10], 17, kSineTable[10]);
    StepF(b, c, d, a, block[11], 22, kSineTable[11]);
    StepF(a, b, c, d, block[12], 7, kSineTable[12]);
    StepF(d, a, b, c, block[13], 12, kSineTable[13]);
    StepF(c, d, a, b, block[14], 17, kSineTable[14]);
    StepF(b, c, d, a, block[15], 22, kSineTable[15]);
    StepG(a, b, c, d, block[1], 5, kSineTable[16]);
    StepG(d, a, b, c, block[6], 9, kSineTable[17]);
    StepG(c, d, a, b, block[11], 14, kSineTable[18]);
    StepG(b, c, d, a, block[0], 20, kSineTable[19]);
    StepG(a, b, c, d, block[5], 5, kSineTable[20]);
    StepG(d, a, b, c, block[10], 9, kSineTable[21]);
    StepG(c, d, a, b, block[15], 14, kSineTable[22]);
    StepG(b, c, d, a, block[4], 20, kSineTable[23]);
    StepG(a, b, c, d, block[9], 5, kSineTable[24]);
    StepG(d, a, b, c, block[14], 9, kSineTable[25]);
    StepG(c, d, a, b, block[3], 14, kSineTable[26]);
    StepG(b, c, d, a, block[8], 20, kSineTable[27]);
    StepG(a, b, c, d, block[13], 5, kSineTable[28]);
    StepG(d, a, b, c, block[2], 9, kSineTable[29]);
    StepG(c, d, a, b, block[7], 14, kSineTable[30]);
    StepG(b, c, d, a, block[12], 20, kSineTable[31]);
    StepH(a, b, c, d, block[5], 4, kSineTable[32]);
    StepH(d, a, b, c, block[8], 11, kSineTable[33]);
    StepH(c, d, a, b, block[11], 16, kSineTable[34]);
    StepH(b, c, d, a, block[14], 23, kSineTable[35]);
    StepH(a, b, c, d, block[1], 4, kSineTable[36]);
    StepH(d, a, b, c, block[4], 11, kSineTable[37]);
    StepH(c, d, a, b, block[7], 16, kSineTable[38]);
    StepH(b, c, d, a, block[10], 23, kSineTable[39]);
    StepH(a, b, c, d, block[13], 4, kSineTable[40]);
    StepH(d, a, b, c, block[0], 11, kSineTable[41]);
    StepH(c, d, a, b, block[3], 16, kSineTable[42]);
    StepH(b, c, d, a, block[6], 23, kSineTable[43]);
    StepH(a, b, c, d, block[9], 4, kSineTable[44]);
    StepH(d, a, b, c, block[12], 11, kSineTable[45]);
    StepH(c, d, a, b, block[15], 16, kSineTable[46]);
    StepH(b, c, d, a, block[2], 23, kSineTable[47]);
    StepI(a, b, c, d, block[0], 6, kSineTable[48]);
    StepI(d, a, b, c, block[7], 10, kSineTable[49]);
    StepI(c, d, a, b, block[14], 15, kSineTable[50]);
    StepI(b, c, d, a, block[5], 21, kSineTable[51]);
    StepI(a, b, c, d, block[12], 6, kSineTable[52]);
    StepI(d, a, b, c, block[3], 10, kSineTable[53]);
    StepI(c, d, a, b, block[10], 15, kSineTable[54]);
    StepI(b, c, d, a, block[1], 21, kSineTable[55]);
    StepI(a, b, c, d, block[8], 6, kSineTable[56]);
    StepI(d, a, b, c, block[15], 10, kSineTable[57]);
    StepI(c, d, a, b, block[6], 15, kSineTable[58]);
    StepI(b, c, d, a, block[13], 21, kSineTable[59]);
    StepI(a, b, c, d, block[4], 6, kSineTable[60]);
    StepI(d, a, b, c, block[11], 10, kSineTable[61]);
    StepI(c, d, a, b, block[2], 15, kSineTable[62]);
    StepI(b, c, d, a, block[9], 21, kSineTable[63]);
    // The block's result is added to the incoming state rather than replacing it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}
