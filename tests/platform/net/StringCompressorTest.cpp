#include "platform/net/StringCompressor.h"

#include "platform/net/BitStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    const int kMaxRuleText = 256;   // the longest text the game sends, terminator included

    std::vector<uint8_t> Encode(const char* text, int maxChars = kMaxRuleText)
    {
        BitStream stream;
        StringCompressor::Instance()->EncodeString(text, maxChars, &stream);
        return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    }

    std::string RoundTrip(const std::string& text, int maxChars = kMaxRuleText)
    {
        BitStream stream;
        stream.Write(true);   // the text rarely starts on a byte boundary
        StringCompressor::Instance()->EncodeString(text.c_str(), maxChars, &stream);
        stream.Write(static_cast<uint16_t>(0xCAFE));
        bool first = false;
        EXPECT_TRUE(stream.Read(first));
        std::vector<char> out(static_cast<size_t>(maxChars) + 1, 'X');
        EXPECT_TRUE(StringCompressor::Instance()->DecodeString(out.data(), maxChars, &stream));
        uint16_t after = 0;
        EXPECT_TRUE(stream.Read(after));
        EXPECT_EQ(after, 0xCAFE);   // the text's bits were consumed exactly
        return std::string(out.data());
    }
}

// The coding is pinned byte for byte: both ends of a connection build the
// same table, and a change here would split old and new peers.
TEST(StringCompressor, PinsTheCoding)
{
    EXPECT_EQ(Encode(""), (std::vector<uint8_t>{ 0xF0 }));   // a bit count of 0, nothing else
    EXPECT_EQ(Encode("Players"), (std::vector<uint8_t>{ 0xE2, 0x6F, 0x4C, 0x0B, 0x23, 0x94, 0xC0 }));
    EXPECT_EQ(Encode("Game name"), (std::vector<uint8_t>{ 0xE2, 0xDF, 0x41, 0x5C, 0x62, 0x25, 0x71, 0x80 }));
}

TEST(StringCompressor, RoundTripsEmptyMaximalAndNonAsciiText)
{
    EXPECT_EQ(RoundTrip(""), "");
    EXPECT_EQ(RoundTrip("Game type"), "Game type");

    std::string maximal(kMaxRuleText - 1, 'z');
    maximal[0] = 'Q';
    EXPECT_EQ(RoundTrip(maximal), maximal);

    const std::string utf8 = "Skarnhold \xC3\xA5\xC3\xB8 \xE2\x82\xAC \xF0\x9F\x98\x80";
    EXPECT_EQ(RoundTrip(utf8), utf8);

    std::string everyByte;
    for (int b = 1; b < 256; ++b)
        everyByte.push_back(static_cast<char>(b));
    EXPECT_EQ(RoundTrip(everyByte), everyByte);
}

// The writer sends at most max-1 bytes; a reader with a smaller limit cuts
// the text and still leaves the stream just after it.
TEST(StringCompressor, KeepsToTheLimitOnBothSides)
{
    std::string longText(400, 'a');
    EXPECT_EQ(RoundTrip(longText), std::string(kMaxRuleText - 1, 'a'));

    BitStream stream;
    StringCompressor::Instance()->EncodeString("abcdefgh", kMaxRuleText, &stream);
    stream.Write(static_cast<uint8_t>(0x5A));
    char small[4];
    ASSERT_TRUE(StringCompressor::Instance()->DecodeString(small, sizeof(small), &stream));
    EXPECT_STREQ(small, "abc");
    uint8_t after = 0;
    ASSERT_TRUE(stream.Read(after));
    EXPECT_EQ(after, 0x5A);
}

TEST(StringCompressor, RefusesMalformedInput)
{
    char out[kMaxRuleText];

    // A bit count that runs past the end of the message.
    BitStream tooLong;
    tooLong.WriteCompressed(static_cast<uint32_t>(5000));
    tooLong.Write("abc", 3);
    strcpy(out, "old");
    EXPECT_FALSE(StringCompressor::Instance()->DecodeString(out, sizeof(out), &tooLong));
    EXPECT_STREQ(out, "");
    EXPECT_EQ(tooLong.GetReadOffset(), 0u);

    // Bits that stop inside a code.
    BitStream partial;
    partial.WriteCompressed(static_cast<uint32_t>(1));
    partial.Write(true);
    EXPECT_FALSE(StringCompressor::Instance()->DecodeString(out, sizeof(out), &partial));
    EXPECT_EQ(partial.GetReadOffset(), 0u);

    // Nothing at all.
    BitStream empty;
    EXPECT_FALSE(StringCompressor::Instance()->DecodeString(out, sizeof(out), &empty));

    // Only language 0 exists.
    BitStream stream;
    StringCompressor::Instance()->EncodeString("abc", kMaxRuleText, &stream);
    EXPECT_FALSE(StringCompressor::Instance()->DecodeString(out, sizeof(out), &stream, 1));
}
