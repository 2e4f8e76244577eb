// The little-endian fields of the binary files: the bytes each helper lays
// down, that reading gives back what was written, and that the appending
// forms lay down the same bytes into either kind of buffer.
#include "Common/ByteOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

TEST(ByteOrder, FieldsAreLaidDownLeastSignificantByteFirst)
{
    // One value, with the four bytes it must become in memory order.
    struct Case { const char* what; uint32_t value; uint8_t bytes[4]; };
    const Case kCases[] = {
        { "a word",       0x12345678u, { 0x78, 0x56, 0x34, 0x12 } },
        { "the top bit",  0x80000000u, { 0x00, 0x00, 0x00, 0x80 } },
        { "all bits",     0xFFFFFFFFu, { 0xFF, 0xFF, 0xFF, 0xFF } },
        { "1.0f pattern", 0x3F800000u, { 0x00, 0x00, 0x80, 0x3F } },
    };
    for (const Case& c : kCases)
    {
        uint8_t out[4] = {};
        PutU32(out, c.value);
        // Comparing as vectors shows all four bytes on a failure. Each case is checked both ways:
        // writing the value and reading the bytes back.
        EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(c.bytes, c.bytes + 4)) << c.what;
        EXPECT_EQ(GetU32(c.bytes), c.value) << c.what;
    }
    uint8_t half[2] = {};
    // 0xBEEF puts its low byte 0xEF first.
    PutU16(half, 0xBEEF);
    EXPECT_EQ(half[0], 0xEF);
    EXPECT_EQ(half[1], 0xBE);
    EXPECT_EQ(GetU16(half), 0xBEEF);

    uint8_t one[4] = {};
    // PutFloat lays down the float's bit pattern as a 32-bit field, so reading it back as a word
    // gives the same pattern as the table's 1.0f case.
    PutFloat(one, 1.0f);
    EXPECT_EQ(GetU32(one), 0x3F800000u);
}

TEST(ByteOrder, SignedAndFloatFieldsReadBackUnchanged)
{
    for (int32_t value : { 0, 1, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max() })
    {
        uint8_t out[4] = {};
        PutI32(out, value);
        EXPECT_EQ(GetI32(out), value);
    }
    // -0.0f compares equal to 0.0f, so only the signbit check below catches a lost sign.
    // denorm_min checks that the smallest subnormal comes back rather than zero.
    for (float value : { 0.0f, -0.0f, 1.5f, -1e30f, std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::denorm_min() })
    {
        uint8_t out[4] = {};
        PutFloat(out, value);
        const float back = GetFloat(out);
        EXPECT_EQ(back, value);
        EXPECT_EQ(std::signbit(back), std::signbit(value));
    }
    uint8_t out[4] = {};
    PutFloat(out, std::numeric_limits<float>::quiet_NaN());
    // NaN never equals itself, so only isnan is checked here.
    EXPECT_TRUE(std::isnan(GetFloat(out)));   // the pattern travels; readers judge the value
}

TEST(ByteOrder, AppendingLaysDownTheSameBytesInEitherBuffer)
{
    std::vector<uint8_t> bytes;
    // The string starts with two bytes of text, so the appends must land after them; the size
    // check below counts 2 + 10.
    std::string text = "7 ";
    AppendU32(&bytes, 0xA1B2C3D4u);
    AppendU16(&bytes, 0x0102);
    AppendFloat(&bytes, -2.0f);
    AppendU32(&text, 0xA1B2C3D4u);
    AppendU16(&text, 0x0102);
    AppendFloat(&text, -2.0f);
    // Four bytes of the word, two of the half, then the four bytes of -2.0f.
    const std::vector<uint8_t> expected = { 0xD4, 0xC3, 0xB2, 0xA1, 0x02, 0x01, 0x00, 0x00, 0x00, 0xC0 };
    EXPECT_EQ(bytes, expected);
    ASSERT_EQ(text.size(), 2 + expected.size());
    EXPECT_EQ(std::vector<uint8_t>(text.begin() + 2, text.end()), expected);
    // Offset 6 skips the 4-byte word and the 2-byte half.
    EXPECT_EQ(GetFloat(bytes.data() + 6), -2.0f);
}
