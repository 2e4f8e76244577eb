/*
 * Checks the MD5 helpers against the test suite of the standard, against themselves when a message
 * is fed in pieces of many sizes, and on the carry of the bit counter. A digest comes from
 * MD5Init, any number of MD5Update calls and MD5Final on one Md5Context, and is read from
 * context.digest as 32 lowercase hex digits.
 */
#include "engine/Hash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
    std::string Hex(const uint8_t digest[16])
    {
        // Two digits per byte plus the null that snprintf writes; each call has room for its own
        // null, which the next call overwrites.
        char text[33];
        for (int i = 0; i < 16; ++i)
            snprintf(text + 2 * i, 3, "%02x", digest[i]);
        return text;
    }

    std::string Md5Of(const std::string& message)
    {
        Md5Context context;
        MD5Init(&context);
        MD5Update(&context, reinterpret_cast<const uint8_t*>(message.data()), static_cast<uint32_t>(message.size()));
        MD5Final(&context);
        return Hex(context.digest);
    }

    // A message whose bytes differ from block to block.
    std::string Pattern(size_t length)
    {
        std::string bytes(length, '\0');
        for (size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<char>((i * 31 + i / 7) & 0xFF);
        return bytes;
    }
}

TEST(Md5, TheTestSuiteOfItsStandard)
{
    struct Case { const char* message; const char* digest; };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Md5Of(c.message), c.digest) << '"' << c.message << '"';
}

TEST(Md5, PiecesOfAnySizeGiveTheDigestOfTheWhole)
{
    // Around the block boundaries: 55 bytes end in one final block, 56 need two.
    const size_t lengths[] = {55, 56, 63, 64, 65, 119, 120, 127, 128, 1000};
    // Piece sizes below, at and above the 64-byte block, plus one longer than several messages, so
    // updates begin and end at many offsets within a block.
    const size_t pieceSizes[] = {1, 3, 63, 64, 65, 200};
    for (size_t length : lengths)
    {
        const std::string message = Pattern(length);
        const std::string whole = Md5Of(message);
        for (size_t piece : pieceSizes)
        {
            Md5Context context;
            MD5Init(&context);
            for (size_t at = 0; at < length; at += piece)
            {
                // The last piece is shorter when the length is not a multiple of the piece size.
                const size_t n = std::min(piece, length - at);
                MD5Update(&context, reinterpret_cast<const uint8_t*>(message.data()) + at, static_cast<uint32_t>(n));
            }
            MD5Final(&context);
            EXPECT_EQ(Hex(context.digest), whole) << length << " bytes in pieces of " << piece;
        }
    }
}

TEST(Md5, BitCountCarriesAndEmptyUpdatesChangeNothing)
{
    Md5Context context;
    MD5Init(&context);
    // count holds the bit length in two 32-bit words, low first: 0xFFFFFFF8 plus the 8 bits of one
    // byte wraps the low word to 0 and carries 1 into the high word.
    context.count[0] = 0xFFFFFFF8u;   // one byte short of the carry
    const uint8_t byte = 'x';
    MD5Update(&context, &byte, 1);
    EXPECT_EQ(context.count[0], 0u);
    EXPECT_EQ(context.count[1], 1u);

    Md5Context before;
    MD5Init(&before);
    MD5Update(&before, reinterpret_cast<const uint8_t*>("abc"), 3);
    Md5Context after = before;
    MD5Update(&after, nullptr, 0);
    // The whole context is compared byte for byte, buffer included, so any write by the empty
    // update would show.
    EXPECT_EQ(memcmp(&before, &after, sizeof(before)), 0);
}
