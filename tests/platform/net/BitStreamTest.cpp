/*
 * Pins BitStream's wire format and the guarantees of its read side. Each test builds a stream with
 * Write, WriteCompressed, WriteBits or WriteAlignedBytes. It then either compares the bytes and
 * bit count against fixed tables or reads the values back with the matching Read calls. Reads must
 * follow the write order exactly, because the stream keeps a single read offset counted in bits.
 * Other tests cover streams over a caller's buffer, failed reads at the end of the data, growth
 * past the inline buffer, and copying between streams.
 */
#include "platform/net/BitStream.h"

#include <gtest/gtest.h>

#include <netinet/in.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace
{
    // Copies only the bytes in use, so a partly filled last byte is included with its unused low
    // bits, which the tables expect to be zero.
    std::vector<uint8_t> BytesOf(const BitStream& stream)
    {
        return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    }
}

// Bits fill each byte from the most significant down; every multi-byte value
// goes out in network byte order, also when it does not start on a byte.
TEST(BitStream, PinsBitOrderAndByteOrderOfEveryType)
{
    // Each case keeps the exact bit count as well as the bytes, because only the count tells zero
    // padding apart from written zero bits.
    struct Case { const char* name; std::vector<uint8_t> bytes; BitSize_t bits; };
    std::vector<Case> cases;
    // Runs one writer on a fresh stream, so every case starts at bit 0.
    auto add = [&](const char* name, auto write) {
        BitStream stream;
        write(stream);
        cases.push_back({ name, BytesOf(stream), stream.GetNumberOfBitsUsed() });
    };
    // Three bools take three bits: 101, padded with zeros, is 0xA0.
    add("bools", [](BitStream& s) { s.Write(true); s.Write(false); s.Write(true); });
    // Worked: the 1 bit followed by 0x1234 (0001 0010 0011 0100) gives 1000 1001 and 0001 1010,
    // then a final 0 bit that is padded out: 0x89 0x1A 0x00 over 17 bits.
    add("uint16 after one bit", [](BitStream& s) { s.Write(true); s.Write(static_cast<uint16_t>(0x1234)); });
    // In two's complement -2 as an int16 is 0xFFFE, sent high byte first.
    add("int16", [](BitStream& s) { s.Write(static_cast<int16_t>(-2)); });
    add("int32", [](BitStream& s) { s.Write(static_cast<int32_t>(0x01020304)); });
    add("uint64", [](BitStream& s) { s.Write(static_cast<uint64_t>(0x0102030405060708ull)); });
    // The IEEE 754 bits of 1.0f are 0x3F800000, and those of 1.0 are 0x3FF0000000000000. Both are
    // sent high byte first.
    add("float", [](BitStream& s) { s.Write(1.0f); });
    add("double", [](BitStream& s) { s.Write(1.0); });
    add("bytes", [](BitStream& s) { s.Write(static_cast<uint8_t>(0xAB)); s.Write(static_cast<int8_t>(-1)); });
    // WriteBits with a count of 4 takes the low nibble 1010 of 0x0A. "ab" (0x61 0x62) then follows
    // off the byte boundary: 1010 0110, 0001 0110, then 0010 padded, which gives 0xA6 0x16 0x20
    // over 20 bits.
    add("raw bytes after a nibble", [](BitStream& s) { const unsigned char nibble = 0x0A; s.WriteBits(&nibble, 4); s.Write("ab", 2); });

    const Case expected[] = {
        { "bools", { 0xA0 }, 3 },
        { "uint16 after one bit", { 0x89, 0x1A, 0x00 }, 17 },
        { "int16", { 0xFF, 0xFE }, 16 },
        { "int32", { 0x01, 0x02, 0x03, 0x04 }, 32 },
        { "uint64", { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08 }, 64 },
        { "float", { 0x3F, 0x80, 0x00, 0x00 }, 32 },
        { "double", { 0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 }, 64 },
        { "bytes", { 0xAB, 0xFF }, 16 },
        { "raw bytes after a nibble", { 0xA6, 0x16, 0x20 }, 20 },
    };
    // Cases and expectations are matched by position, so a new case must go into both lists at the
    // same place.
    ASSERT_EQ(cases.size(), std::size(expected));
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(cases[i].bytes, expected[i].bytes);
        EXPECT_EQ(cases[i].bits, expected[i].bits);
    }
}

// A socket address record travels as one 16-byte value in reversed order:
// eight zero bytes, the address last octet first, the port low byte first,
// then the family.
TEST(BitStream, WritesARecordAsOneReversedValue)
{
    sockaddr_in address = {};
    address.sin_family      = AF_INET;
    // 6402 is 0x1902, so htons stores the bytes 19 02 in memory.
    address.sin_port        = htons(6402);
    address.sin_addr.s_addr = htonl(0x01020304);
    BitStream stream;
    stream.Write(address);
    // On a little-endian host the struct's memory holds 02 00 (family), 19 02 (port), 01 02 03 04
    // (address) and then eight zero bytes. Reversed from end to end, these give this array.
    const std::vector<uint8_t> expected = { 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0x02, 0x19, 0x00, 0x02 };
    EXPECT_EQ(BytesOf(stream), expected);

    sockaddr_in back = {};
    // Reading reverses the 16 bytes again, so the fields come back still in network order and
    // compare equal.
    ASSERT_TRUE(stream.Read(back));
    EXPECT_EQ(back.sin_port, address.sin_port);
    EXPECT_EQ(back.sin_addr.s_addr, address.sin_addr.s_addr);
    EXPECT_EQ(back.sin_family, AF_INET);
}

TEST(BitStream, ReadsBackWhatItWroteAtAnyBitOffset)
{
    // Single bools sit between the values, so most multi-byte values start off a byte boundary;
    // for example, 1 + 16 + 1 bits puts the uint32 at bit 18.
    BitStream stream;
    stream.Write(true);
    stream.Write(static_cast<int16_t>(-12345));
    stream.Write(false);
    stream.Write(static_cast<uint32_t>(0xDEADBEEF));
    stream.Write(-0.5f);
    stream.Write(3.25);
    stream.Write(static_cast<uint64_t>(0x8000000000000001ull));
    stream.Write("xyz", 3);

    bool a = false, b = true;
    int16_t i16 = 0;
    uint32_t u32 = 0;
    float f = 0;
    double d = 0;
    uint64_t u64 = 0;
    char text[3] = {};
    // Reads must come in exactly the order of the writes above; the stream carries no type tags.
    ASSERT_TRUE(stream.Read(a));
    ASSERT_TRUE(stream.Read(i16));
    ASSERT_TRUE(stream.Read(b));
    ASSERT_TRUE(stream.Read(u32));
    ASSERT_TRUE(stream.Read(f));
    ASSERT_TRUE(stream.Read(d));
    ASSERT_TRUE(stream.Read(u64));
    ASSERT_TRUE(stream.Read(text, 3));
    EXPECT_TRUE(a);
    EXPECT_EQ(i16, -12345);
    EXPECT_FALSE(b);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_EQ(f, -0.5f);
    EXPECT_EQ(d, 3.25);
    EXPECT_EQ(u64, 0x8000000000000001ull);
    EXPECT_EQ(std::string(text, 3), "xyz");
    // No unread bits are left, which shows that no read consumed padding or stopped short.
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
}

// Small magnitudes take few bits; the layout is pinned because both ends of
// every connection must agree on it.
TEST(BitStream, PinsCompressedIntegers)
{
    struct Case { const char* name; std::vector<uint8_t> bytes; BitSize_t bits; };
    auto encode = [](auto value) {
        BitStream stream;
        stream.WriteCompressed(value);
        return Case{ "", BytesOf(stream), stream.GetNumberOfBitsUsed() };
    };
    // As traced from this table, each leading zero byte above the lowest byte costs a 1 bit. At
    // the first nonzero byte, a 0 bit is written, followed by all remaining bytes, high byte
    // first. When only the lowest byte remains, it is sent as a 1 bit plus its low nibble if the
    // high nibble is zero, or otherwise as a 0 bit plus the full byte. So 5 is 111 1 0101 = 0xF5
    // (8 bits), and 0x100 is 11 0 followed by 0x0100 (19 bits).
    const Case expected[] = {
        { "uint32 0", { 0xF0 }, 8 },
        { "uint32 5", { 0xF5 }, 8 },
        { "uint32 0x20", { 0xE2, 0x00 }, 12 },
        { "uint32 0x100", { 0xC0, 0x20, 0x00 }, 19 },
        { "uint32 0x12345678", { 0x09, 0x1A, 0x2B, 0x3C, 0x00 }, 33 },
        { "uint16 300", { 0x00, 0x96, 0x00 }, 17 },
        { "uint8 7", { 0xB8 }, 5 },
        { "uint8 200", { 0x64, 0x00 }, 9 },
        { "int32 -1", { 0xF1 }, 8 },
        { "int32 1", { 0xF2 }, 8 },
        { "int32 -3", { 0xF5 }, 8 },
    };
    // The last three entries are plain int literals, so they encode as int32. In the table -1, 1
    // and -3 come out like 1, 2 and 5, so signed values are mapped to small unsigned ones before
    // the same scheme applies. The names in actual are empty; only those in expected are traced.
    const Case actual[] = {
        encode(0u), encode(5u), encode(0x20u), encode(0x100u), encode(0x12345678u),
        encode(static_cast<uint16_t>(300)), encode(static_cast<uint8_t>(7)), encode(static_cast<uint8_t>(200)),
        encode(-1), encode(1), encode(-3),
    };
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(actual[i].bytes, expected[i].bytes);
        EXPECT_EQ(actual[i].bits, expected[i].bits);
    }
}

TEST(BitStream, CompressedIntegersRoundTripAtTheirLimits)
{
    BitStream stream;
    stream.Write(true);   // start off a byte boundary
    // The lists include the type limits, where the compressed form is longest, and values on both
    // sides of the nibble and byte thresholds.
    const int32_t  signed32[] = { 0, 1, -1, 15, -16, 127, -128, 4096, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max() };
    const uint64_t unsigned64[] = { 0, 15, 16, 255, 256, 0xFFFFFFFFull, std::numeric_limits<uint64_t>::max() };
    const int8_t   signed8[] = { 0, -128, 127, -8, 7 };
    for (int32_t v : signed32) stream.WriteCompressed(v);
    for (uint64_t v : unsigned64) stream.WriteCompressed(v);
    for (int8_t v : signed8) stream.WriteCompressed(v);

    bool first = false;
    // The leading bool is read first so that every compressed value is read at the same bit offset
    // it was written at.
    ASSERT_TRUE(stream.Read(first));
    for (int32_t v : signed32)
    {
        // Seeded with a nonzero value, so a read that left the variable untouched would be caught.
        int32_t back = 0x5A5A;
        ASSERT_TRUE(stream.ReadCompressed(back));
        EXPECT_EQ(back, v);
    }
    for (uint64_t v : unsigned64)
    {
        uint64_t back = 0;
        ASSERT_TRUE(stream.ReadCompressed(back));
        EXPECT_EQ(back, v);
    }
    for (int8_t v : signed8)
    {
        int8_t back = 0;
        ASSERT_TRUE(stream.ReadCompressed(back));
        EXPECT_EQ(back, v);
    }
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
}

// A short message must never be read past its end: the read fails and the
// caller's value and the read position stay as they were.
TEST(BitStream, ReadsPastTheEndFailAndChangeNothing)
{
    unsigned char one[1] = { 0xFF };
    // False makes the stream read the caller's single byte in place, without copying.
    BitStream stream(one, 1, false);
    uint16_t u16 = 77;
    // 16 bits are asked for but only 8 exist.
    EXPECT_FALSE(stream.Read(u16));
    EXPECT_EQ(u16, 77);
    EXPECT_EQ(stream.GetReadOffset(), 0u);

    char text[2] = { 'q', 'q' };
    EXPECT_FALSE(stream.Read(text, 2));
    EXPECT_EQ(text[0], 'q');

    // After skipping 7 bits, exactly one bit remains: the last 1 of 0xFF.
    EXPECT_TRUE(stream.IgnoreBits(7));
    bool flag = false;
    EXPECT_TRUE(stream.Read(flag));
    EXPECT_TRUE(flag);
    flag = false;
    // The failed read leaves flag at its prior value.
    EXPECT_FALSE(stream.Read(flag));
    EXPECT_FALSE(flag);
    // Skipping is bounded by the data in the same way reading is.
    EXPECT_FALSE(stream.IgnoreBits(1));

    // A compressed value cut short fails as a whole.
    BitStream full;
    // 0x12345678 compresses to 33 bits, or 5 bytes; the 3-byte view below holds only 24.
    full.WriteCompressed(0x12345678u);
    BitStream cut(full.GetData(), 3, false);
    uint32_t value = 9;
    EXPECT_FALSE(cut.ReadCompressed(value));
    EXPECT_EQ(value, 9u);
    // The offset is back at 0 even though the leading 0 flag bit alone would have fitted, so the
    // value fails as a whole.
    EXPECT_EQ(cut.GetReadOffset(), 0u);

    unsigned char aligned[4] = {};
    BitStream three(one, 1, false);
    // After 1 bit, an aligned read has to skip 7 padding bits and then needs 8 more, but only 7
    // remain.
    three.IgnoreBits(1);
    EXPECT_FALSE(three.ReadAlignedBytes(aligned, 1));
    // The offset stays at 1, so the skip to the byte boundary is not kept when the read fails.
    EXPECT_EQ(three.GetReadOffset(), 1u);
}

// A stream over a received buffer reads it in place; writing to it works on
// a copy and leaves the caller's buffer alone.
TEST(BitStream, ReadsAReceivedBufferInPlaceAndCopiesBeforeWriting)
{
    // An id byte of 134 followed by the uint16 0x002A, which is 42 with the high byte first.
    unsigned char packet[3] = { 134, 0x00, 0x2A };
    BitStream stream(packet, sizeof(packet), false);
    EXPECT_EQ(stream.GetData(), packet);
    uint8_t id = 0;
    uint16_t value = 0;
    ASSERT_TRUE(stream.Read(id));
    ASSERT_TRUE(stream.Read(value));
    EXPECT_EQ(id, 134);
    EXPECT_EQ(value, 42);

    // Writing appends after the 24 bits in use, not at the read position, and first moves the data
    // into storage the stream owns.
    stream.Write(static_cast<uint8_t>(0x99));
    EXPECT_NE(stream.GetData(), packet);
    EXPECT_EQ(stream.GetNumberOfBytesUsed(), 4u);
    EXPECT_EQ(stream.GetData()[0], 134);
    EXPECT_EQ(stream.GetData()[3], 0x99);
    EXPECT_EQ(packet[2], 0x2A);

    // True copies the buffer at construction, and all 24 bits count as used.
    BitStream copy(packet, sizeof(packet), true);
    EXPECT_NE(copy.GetData(), packet);
    EXPECT_EQ(copy.GetNumberOfBitsUsed(), 24u);
}

TEST(BitStream, GrowsPastItsInlineBufferUnaligned)
{
    BitStream stream;
    stream.Write(true);
    const int kCount = 1000;   // about 4000 bytes, well past the inline 256
    for (int i = 0; i < kCount; ++i)
        stream.Write(static_cast<int32_t>(i * 7919));
    // 1 + 1000 * 32 = 32001 bits; growing the buffer must keep the count exact and the leading bit
    // in place.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u + kCount * 32u);
    bool first = false;
    ASSERT_TRUE(stream.Read(first));
    for (int i = 0; i < kCount; ++i)
    {
        int32_t back = 0;
        ASSERT_TRUE(stream.Read(back));
        ASSERT_EQ(back, i * 7919);
    }
}

TEST(BitStream, AlignsAndCopiesBetweenStreams)
{
    BitStream stream;
    stream.Write(true);
    const unsigned char bytes[2] = { 0x12, 0x34 };
    // WriteAlignedBytes first pads the current byte with zeros: a 1 followed by seven 0 bits is
    // 0x80.
    stream.WriteAlignedBytes(bytes, 2);
    EXPECT_EQ(BytesOf(stream), (std::vector<uint8_t>{ 0x80, 0x12, 0x34 }));

    bool flag = false;
    unsigned char back[2] = {};
    ASSERT_TRUE(stream.Read(flag));
    // ReadAlignedBytes skips the same seven padding bits after the flag.
    ASSERT_TRUE(stream.ReadAlignedBytes(back, 2));
    EXPECT_EQ(back[1], 0x34);

    // Another stream's unread bits land bit-exact, wherever each stream stands.
    BitStream source;
    source.Write(false);
    source.Write(static_cast<uint16_t>(0xBEEF));
    // The source holds 17 bits; skipping the leading 0 leaves exactly 0xBEEF unread.
    source.IgnoreBits(1);
    BitStream target;
    target.Write(true);
    target.Write(true);
    // Appends the source's 16 unread bits after the target's 2 bits, so they start at bit 2.
    target.Write(&source);
    uint16_t copied = 0;
    // Skips the two leading true bits to reach the copied value.
    target.IgnoreBits(2);
    ASSERT_TRUE(target.Read(copied));
    EXPECT_EQ(copied, 0xBEEF);

    // Serialize goes both ways with one call shape.
    BitStream both;
    int32_t out = -5, in = 0;
    // True writes out into the stream, and false reads in from the same stream; both return
    // success.
    EXPECT_TRUE(both.Serialize(true, out));
    EXPECT_TRUE(both.Serialize(false, in));
    EXPECT_EQ(in, -5);
}
