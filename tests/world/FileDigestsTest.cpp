#include "world/FileDigests.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FileDigests, DigestTextIsLowerCaseHexInAZeroFilledBuffer)
{
    Md5Context context = {};
    for (int i = 0; i < 16; ++i)
        context.digest[i] = static_cast<uint8_t>(i * 17);
    char text[128];
    memset(text, 'x', sizeof(text));
    EXPECT_TRUE(GenerateStringFromMd5(&context, text, sizeof(text)));
    EXPECT_STREQ(text, "00112233445566778899aabbccddeeff");
    for (size_t i = 32; i < sizeof(text); ++i)
        ASSERT_EQ(text[i], 0) << i;
}

TEST(FileDigests, DigestsCompareByteForByte)
{
    Md5Context a = {}, b = {};
    memset(a.digest, 0x5a, sizeof(a.digest));
    memset(b.digest, 0x5a, sizeof(b.digest));
    a.count[0] = 99;   // only the digest counts
    EXPECT_TRUE(CompareMd5Digests(&a, &b));
    b.digest[15] ^= 1;
    EXPECT_FALSE(CompareMd5Digests(&a, &b));
}

TEST(FileDigests, MissingFileLeavesTheDigestAlone)
{
    Md5Context context = {};
    memset(context.digest, 0x33, sizeof(context.digest));
    EXPECT_FALSE(GenerateFileMd5Hash(&context, "data\\no such file.xml"));
    EXPECT_EQ(context.digest[0], 0x33);
}
