// The text, file and name helpers, and the surface material names.
#include "engine/SurfaceMaterials.h"
#include "engine/TextHelpers.h"
#include "platform/system/Paths.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

// Each path is cut after its last backslash or forward slash, whichever comes later, so mixed
// separators work; a trailing separator gives an empty name and a path with no separator is
// returned whole.
TEST(TextHelpers, FileNameIsTheTextAfterTheLastSeparator)
{
    const struct { const char* path; const char* name; } cases[] = {
        { "data\\textures\\rock.tga", "rock.tga" },
        { "data\\textures\\", "" },
        { "rock.tga", "rock.tga" },
        { "data/textures\\lod1/rock.tga", "rock.tga" },
        { "data\\a/b", "b" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetFileNameFromPath(c.path), c.name) << c.path;
    // A 1000-character name with no separator is longer than the name buffer, so the result is cut
    // to kFileNameBufferLength - 1 characters, leaving room for the terminator.
    std::string longPath(1000, 'x');
    EXPECT_EQ(strlen(GetFileNameFromPath(longPath.c_str())), static_cast<size_t>(kFileNameBufferLength - 1));
}

TEST(TextHelpers, FilesExistOnlyAsRegularFiles)
{
    TempRoot root;
    // The file is written with a forward slash and mixed case; the checks below use backslashes
    // and other cases and still find it.
    root.WriteFile("data/Some File.txt", "12345");
    sys::CreateDirectories("data\\folder");
    EXPECT_TRUE(FileExists("DATA\\some file.TXT"));
    // A directory at the path is not counted as an existing file.
    EXPECT_FALSE(FileExists("data\\folder"));
    EXPECT_FALSE(FileExists("data\\missing.txt"));
    // The length is the byte count of the five characters written above; a missing file and a
    // directory both report 0, not an error value.
    EXPECT_EQ(GetFileLength("data\\some file.txt"), 5);
    EXPECT_EQ(GetFileLength("data\\missing.txt"), 0);
    EXPECT_EQ(GetFileLength("data\\folder"), 0);
}

TEST(TextHelpers, MoneyHasThousandsSeparatorsAndNoCents)
{
    // Digits are grouped in threes from the right, e.g. 1234567 gives 1 | 234 | 567, and the minus
    // sign comes before the dollar. INT_MIN has no positive int32 counterpart, yet its full
    // magnitude 2,147,483,648 is expected.
    const struct { int32_t amount; const char* text; } cases[] = {
        { 0, "$0" }, { -5, "-$5" }, { 999, "$999" }, { 1000, "$1,000" }, { 1234, "$1,234" },
        { -1234, "-$1,234" }, { 1234567, "$1,234,567" }, { INT_MAX, "$2,147,483,647" },
        { INT_MIN, "-$2,147,483,648" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FormatCurrency(c.amount), c.text) << c.amount;
}

TEST(TextHelpers, BodyPartNamesAndZones)
{
    const char* expected[] = {
        "Pelvis", "Pelvis", "Chest", "Chest", "Chest", "Neck", "Head", "Head", "Left Arm", "Left Arm", "Left Arm",
        "Left Hand", "Right Arm", "Right Arm", "Right Arm", "Right Hand", "Left Leg", "Left Leg", "Left Foot",
        "Left Foot", "Left Foot", "Right Leg", "Right Leg", "Right Foot", "Right Foot", "Right Foot",
    };
    // The 26 valid indices run 0 to 25; both 26 and -1 fall outside and give the same fallback
    // name.
    for (int i = 0; i < 26; ++i)
        EXPECT_STREQ(GetBodyPartName(i), expected[i]) << i;
    EXPECT_STREQ(GetBodyPartName(26), "Unknown Body Part");
    EXPECT_STREQ(GetBodyPartName(-1), "Unknown Body Part");

    const int zones[] = { 0, 1, 2, 3, 4, 4, 5, 5, 6, 7, 8, 8, 8, 8, 9, 9, 9, 9, 0 };
    // The zone table is checked only for indices 0 to 18; a negative index maps to zone 0.
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(GetBodyPartZone(i), zones[i]) << i;
    EXPECT_EQ(GetBodyPartZone(-3), 0);
}

TEST(TextHelpers, SmallNameTexts)
{
    // Only 1 and 3 have names; 0 gets the fallback text.
    EXPECT_STREQ(GetVertexProcessingName(1), "Hardware Vertex Processing");
    EXPECT_STREQ(GetVertexProcessingName(3), "Software Vertex Processing");
    EXPECT_STREQ(GetVertexProcessingName(0), "Unknown Vertex Processing mode!");
    EXPECT_STREQ(YesNoText(1), "YES");
    // Only 1 gives YES or ON; other non-zero values such as 2 and 255 give NO or OFF.
    EXPECT_STREQ(YesNoText(2), "NO");
    EXPECT_STREQ(OnOffText(1), "ON");
    EXPECT_STREQ(OnOffText(255), "OFF");
    char text[] = "\x01\x80\xff";
    // Each byte is negated modulo 256: 0x01 becomes 0xff, 0xff becomes 0x01, and 0x80 is its own
    // negative. The terminator ends the walk.
    NegateStringBytes(text);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), 0xff);
    EXPECT_EQ(static_cast<unsigned char>(text[1]), 0x80);
    EXPECT_EQ(static_cast<unsigned char>(text[2]), 0x01);
}

TEST(TextHelpers, MemoryBufferAppendsAndStaysTerminated)
{
    MemoryBuffer buffer;
    char none = 0;
    // The return value is size times count, the number of bytes accepted. A zero-byte append still
    // allocates the buffer and leaves it terminated.
    EXPECT_EQ(AppendToMemoryBuffer(&none, 1, 0, &buffer), 0u);
    ASSERT_NE(buffer.data, nullptr);
    EXPECT_EQ(buffer.data[0], '\0');

    // 2 elements of 2 bytes take "abcd"; the next call adds 1 x 2 bytes, so length is 6 and the
    // text stays terminated.
    EXPECT_EQ(AppendToMemoryBuffer(const_cast<char*>("abcd"), 2, 2, &buffer), 4u);
    EXPECT_EQ(AppendToMemoryBuffer(const_cast<char*>("ef"), 1, 2, &buffer), 2u);
    EXPECT_EQ(buffer.length, 6u);
    EXPECT_STREQ(buffer.data, "abcdef");

    // A page past the limit fails the transfer and keeps what was received.
    std::string big(kMaxMemoryBufferLength, 'z');
    // Adding kMaxMemoryBufferLength bytes to the 6 already held passes the limit, so the call
    // returns 0 and accepts nothing.
    EXPECT_EQ(AppendToMemoryBuffer(big.data(), 1, big.size(), &buffer), 0u);
    // SIZE_MAX times 2 does not fit in size_t; the call is refused rather than taking a wrapped
    // size.
    EXPECT_EQ(AppendToMemoryBuffer(big.data(), SIZE_MAX, 2, &buffer), 0u);
    EXPECT_EQ(buffer.length, 6u);
    EXPECT_STREQ(buffer.data, "abcdef");
    // The buffer's storage belongs to the caller, who releases it with free.
    free(buffer.data);
}

TEST(TextHelpers, TogglingAPairTwiceRestoresTheList)
{
    // The list has room for 8 pairs, but only the first count of them are in use.
    uint16_t pairs[8][2] = { { 1, 2 }, { 3, 4 }, { 5, 6 } };
    int count = 3;
    // Order within a pair does not matter for matching, so (4,3) finds (3,4) at index 1; removal
    // moves the last pair (5,6) into that slot and drops count to 2.
    TogglePairInList(&count, pairs, 4, 3);   // found reversed: removed, the last moves in
    ASSERT_EQ(count, 2);
    EXPECT_EQ(pairs[1][0], 5);
    // A pair that is not found is appended at the end in the order given, so (3,4) lands at index
    // 2.
    TogglePairInList(&count, pairs, 3, 4);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(pairs[2][0], 3);
    EXPECT_EQ(pairs[2][1], 4);
}

TEST(TextHelpers, RandomVariantsStayInTheirRanges)
{
    // 50 draws give some assurance that the random choices stay within bounds; no particular value
    // is expected.
    for (int i = 0; i < 50; ++i)
    {
        int v = PickRandomVariant(0);
        EXPECT_TRUE(v >= 149 && v <= 158);
        v = PickRandomVariant(2);
        EXPECT_TRUE(v >= 162 && v <= 164);
    }
    // Selectors 6 and 7 give one fixed value each, and an unmapped selector such as 42 is returned
    // unchanged.
    EXPECT_EQ(PickRandomVariant(6), 139);
    EXPECT_EQ(PickRandomVariant(7), 159);
    EXPECT_EQ(PickRandomVariant(42), 42);
}

TEST(SurfaceMaterials, NamesByNumberWithGaps)
{
    const char* expected[] = {
        "Dirt", "Flesh", "Wood", "Metal", "Water", "Concrete", "Shield", "_UNKNOWN_", "_UNKNOWN_", "Paper", "Rock",
        "_UNKNOWN_", "_UNKNOWN_",
    };
    // Indices 7, 8, 11 and 12 are gaps in the name table and read as _UNKNOWN_.
    for (unsigned i = 0; i < 13; ++i)
        EXPECT_STREQ(GetSurfaceMaterialName(i), expected[i]) << i;
    // A very large unsigned number is out of range and falls back too, instead of indexing past
    // the table.
    EXPECT_STREQ(GetSurfaceMaterialName(4000000000u), "_UNKNOWN_");

    // Two names used together stay apart.
    const char* first = GetSurfaceMaterialName(2);
    GetSurfaceMaterialName(10);
    // The first result still reads Wood after another lookup, so results are not written into one
    // shared buffer.
    EXPECT_STREQ(first, "Wood");
}
