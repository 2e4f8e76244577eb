/*
 * Checks the MD5 helpers. GenerateFileMd5Hash fills a context's digest from a file found through
 * the program's path lookup. GenerateStringFromMd5 turns that digest into text, CompareMd5Digests
 * compares two contexts, and GetFileMd5Text chains hashing and text and logs failures to
 * g_Console. Files are written under a TempRoot and checked against the system's md5sum, read
 * through a pipe. Failing cases check that the digest keeps its prior bytes, that the text comes
 * back empty, and how many console lines each failure adds.
 */
#include "engine/Console.h"
#include "world/FileDigests.h"

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

TEST(FileDigests, DigestTextIsLowerCaseHexInAZeroFilledBuffer)
{
    Md5Context context = {};
    // i * 17 gives the bytes 0x00, 0x11 and so on up to 0xff, so each hex pair repeats one digit
    // and any swapped nibble or wrong case shows in the expected text.
    for (int i = 0; i < 16; ++i)
        context.digest[i] = static_cast<uint8_t>(i * 17);
    char text[128];
    // Filling with 'x' first proves that every byte after the 32 hex digits is zeroed, not just
    // the terminator.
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
    // One flipped bit in the last byte must break equality, so the comparison covers all 16 bytes.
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


namespace
{
    std::string Hex(const Md5Context& context)
    {
        char text[kFileMd5TextSize];
        EXPECT_TRUE(GenerateStringFromMd5(&context, text, sizeof(text)));
        return text;
    }

    // The digest the system's own md5sum gives for a file.
    std::string Md5sumOf(const std::string& nativePath)
    {
        const std::string command = "md5sum '" + nativePath + "'";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return "popen failed";
        char line[256] = {};
        const bool read = fgets(line, sizeof(line), pipe) != nullptr;
        pclose(pipe);
        // md5sum's line starts with the 32 hex digits, so its first 32 characters are the digest.
        return read ? std::string(line, 32) : "md5sum printed nothing";
    }

    std::string Bytes(size_t length)
    {
        std::string bytes(length, '\0');
        for (size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<char>((i * 131 + (i >> 9)) & 0xFF);
        return bytes;
    }

    int CountConsoleLines(const std::string& text)
    {
        int found = 0;
        // Counts exact matches over every line slot, so a message logged twice counts 2.
        for (int i = 0; i < CConsole::kMaxLines; ++i)
            if (text == g_Console.m_Lines[i])
                ++found;
        return found;
    }
}

TEST(FileDigests, FileDigestsAgreeWithMd5sumAroundTheReadBlock)
{
    TempRoot root;
    // 0, one below, at and one above 16384, then twice 16384 and a partial third block: the
    // boundaries the read loop must cross.
    const size_t sizes[] = {0, 1, 16383, 16384, 16385, 32768, 40000};
    for (size_t size : sizes)
    {
        const std::string name = "data/file" + std::to_string(size) + ".bin";
        root.WriteFile(name, Bytes(size));
        Md5Context context = {};
        // The path differs in case and separator from the one written, and the test expects it to
        // resolve to the same file.
        const std::string path = "DATA\\File" + std::to_string(size) + ".bin";
        ASSERT_TRUE(GenerateFileMd5Hash(&context, path.c_str())) << size;
        EXPECT_EQ(Hex(context), Md5sumOf(root.Native(name))) << size << " bytes";
    }
    Md5Context empty = {};
    ASSERT_TRUE(GenerateFileMd5Hash(&empty, "data\\file0.bin"));
    // The well-known MD5 of empty input, checked directly rather than only against md5sum.
    EXPECT_EQ(Hex(empty), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(FileDigests, OneChangedByteChangesTheDigest)
{
    TempRoot root;
    std::string bytes = Bytes(20000);
    root.WriteFile("a.bin", bytes);
    bytes[17000] ^= 1;
    root.WriteFile("b.bin", bytes);
    Md5Context a = {}, b = {};
    ASSERT_TRUE(GenerateFileMd5Hash(&a, "a.bin"));
    ASSERT_TRUE(GenerateFileMd5Hash(&b, "b.bin"));
    EXPECT_FALSE(CompareMd5Digests(&a, &b));
}

// A folder, a pipe or an endless device where a described file belongs is
// refused before a byte is read: nothing waits or reads for ever, the digest
// stays as it was and the text stays empty.
TEST(FileDigests, WhatIsNotARegularFileIsRefusedAtOnce)
{
    TempRoot root;
    ASSERT_EQ(mkdir(root.Native("folder").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(root.Native("pipe").c_str(), 0600), 0);
    for (const char* path : {"folder", "pipe", "/dev/zero", "/dev/urandom"})
    {
        g_Console.Clear();
        Md5Context context = {};
        memset(context.digest, 0x44, sizeof(context.digest));
        EXPECT_FALSE(GenerateFileMd5Hash(&context, path)) << path;
        EXPECT_EQ(context.digest[0], 0x44) << path;
        const std::string refused = std::string("DataFile::[Refusing '") + path + "': not a regular file]";
        // The console is cleared per path, so exactly one refusal line comes from
        // GenerateFileMd5Hash.
        EXPECT_EQ(CountConsoleLines(refused), 1) << path;

        char text[kFileMd5TextSize];
        memset(text, 'x', sizeof(text));
        GetFileMd5Text(&context, path, text);
        EXPECT_STREQ(text, "") << path;
        // GetFileMd5Text meets the same refusal and adds a second identical line.
        EXPECT_EQ(CountConsoleLines(refused), 2) << path;
    }
}

TEST(FileDigests, DigestTextOfAFileOrAnEmptyTextAndOneLine)
{
    TempRoot root;
    root.WriteFile("data/EntityDescriptions.xml", "abc");
    Md5Context context = {};
    char text[kFileMd5TextSize];
    memset(text, 'x', sizeof(text));
    GetFileMd5Text(&context, "data\\EntityDescriptions.xml", text);
    EXPECT_STREQ(text, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(text[kFileMd5TextSize - 1], 0);

    const std::string missing = "MD5 ERROR! File 'data\\gone.xml' doesn't exist!";
    // The console is not cleared here, so the count is taken relative to what was logged before.
    const int before = CountConsoleLines(missing);
    memset(text, 'x', sizeof(text));
    GetFileMd5Text(&context, "data\\gone.xml", text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(CountConsoleLines(missing), before + 1);
}

TEST(FileDigests, ATextBufferTooSmallIsRefusedUntouched)
{
    Md5Context context = {};
    char text[32];
    memset(text, 'x', sizeof(text));
    // 32 bytes hold the digits but not the terminator, so the call fails and writes nothing; 33 is
    // the smallest size accepted.
    EXPECT_FALSE(GenerateStringFromMd5(&context, text, sizeof(text)));
    EXPECT_EQ(text[0], 'x');
    char exact[33];
    EXPECT_TRUE(GenerateStringFromMd5(&context, exact, sizeof(exact)));
    EXPECT_STREQ(exact, "00000000000000000000000000000000");
}
