// The asset archive: an archive built from a fixture tree has the file
// layout byte for byte and loads back; the data tree wins over the archive;
// lookups ignore case but not separators; damaged archives are refused with
// a log line; a build that cannot read a file keeps the old archive.
#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "engine/Package.h"
#include "models/MS3DWriter.h"
#include "platform/system/Paths.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Copies four bytes starting at `at` into an int32 in host byte order; memcpy avoids an
    // unaligned read, and the caller must keep `at + 4` within the string.
    int32_t Int32At(const std::string& bytes, size_t at)
    {
        int32_t value;
        memcpy(&value, bytes.data() + at, 4);
        return value;
    }

    // Builds one directory record as the archive lays it out: the name zero-padded from byte 0,
    // the size at byte 128 and the offset at byte 132. The name is copied without its terminator,
    // so the record's own zeros end it, and names must stay under 128 bytes.
    std::string Record(const char* name, int32_t size, int32_t offset)
    {
        std::string record(CPackage::kRecordSize, '\0');
        memcpy(record.data(), name, strlen(name));
        memcpy(record.data() + 128, &size, 4);
        memcpy(record.data() + 132, &offset, 4);
        return record;
    }

    // Copies the bytes one for one, so archive contents can be compared with string literals and
    // file reads.
    std::string AsString(const std::vector<uint8_t>& bytes)
    {
        return std::string(bytes.begin(), bytes.end());
    }

    // A temporary root with the log switched on, and a small data tree.
    class Package : public LoggedRootTest
    {
    protected:
        // Lays out a tree in which the gui and LOD1 textures, the model and the shader are
        // expected in the archive. A file one folder below LOD1 and a file in a folder outside the
        // list are expected to be left out.
        void MakeTree()
        {
            const float grey[4] = { 0.5f, 0.5f, 0.5f, 1.0f };
            const float a[3] = { 0, 0, 0 }, b[3] = { 1, 1, 1 };
            MS3DFileData box;
            CMS3DWriter::AddBox(&box, "box", a, b, CMS3DWriter::AddMaterial(&box, "m", "t.tga", grey), -1);
            std::vector<uint8_t> model;
            // The model is a real MS3D box from the writer, so one packed entry holds binary bytes
            // rather than text.
            CMS3DWriter::WriteMemory(box, &model);

            m_Root.WriteFile("data/textures/gui/button.bmp", "BM-button");
            m_Root.WriteFile("data/textures/gui/arrow.bmp", "BM-arrow!");
            // At 3000 bytes this entry is much larger than the others, so sizes and offsets are
            // checked beyond a few bytes.
            m_Root.WriteFile("data/textures/LOD1/wall_c.tga", std::string(3000, 'w'));
            // This file sits in a sub-folder of LOD1, and the expected names below leave it out.
            m_Root.WriteFile("data/textures/LOD1/deeper/skipped.tga", "not entered");
            m_Root.WriteFile("data/models/box.ms3d", AsString(model));
            m_Root.WriteFile("data/shaders/entityrender.shader", "technique t {}");
            m_Root.WriteFile("data/unlisted/file.txt", "not packed");
        }
    };
}

TEST_F(Package, GenerateWritesTheLayoutAndLoadsBack)
{
    MakeTree();
    std::unique_ptr<CPackage> package(new CPackage());
    ASSERT_TRUE(package->Generate());
    // Generate clears its working table after saving, so the count reads zero until Load fills it
    // again.
    EXPECT_EQ(package->m_FileCount, 0);   // the running directory is empty afterwards
    EXPECT_FALSE(sys::FileExists(kPackageTempFileName));

    // Folders in their fixed order, files by name, sub-folders not entered.
    const char* kNames[] = { "data\\textures\\gui\\arrow.bmp", "data\\textures\\gui\\button.bmp",
                             "data\\textures\\LOD1\\wall_c.tga", "data\\models\\box.ms3d",
                             "data\\shaders\\entityrender.shader" };
    // These contents are listed in the same order as kNames, so index i pairs each name with its
    // bytes.
    const std::string files[] = { "BM-arrow!", "BM-button", std::string(3000, 'w'),
                                  m_Root.ReadFile("data/models/box.ms3d"), "technique t {}" };
    // The sum of all entry sizes, which the header states as its fourth field.
    int32_t total = 0;
    for (const std::string& file : files)
        total += static_cast<int32_t>(file.size());

    const std::string archive = m_Root.ReadFile("Pack001.pkg");
    // The header is four space-separated fields, each followed by one space: magic, archive name,
    // entry count and total data bytes.
    const std::string header = "PACK001 Package.pkg 5 " + std::to_string(total) + " ";
    ASSERT_EQ(archive.compare(0, header.size(), header), 0);
    // The data starts right after the header and the five 136-byte records, and this is the first
    // file's offset.
    size_t offset = header.size() + 5 * 136;
    ASSERT_EQ(archive.size(), offset + static_cast<size_t>(total));
    for (int i = 0; i < 5; ++i)
    {
        const size_t record = header.size() + 136u * static_cast<size_t>(i);
        EXPECT_STREQ(archive.c_str() + record, kNames[i]);
        // The first non-zero byte after the name must be the size field at 128, so the rest of the
        // name field is all zeros.
        EXPECT_EQ(archive.find_first_not_of('\0', record + strlen(kNames[i])), record + 128);   // zero padding
        EXPECT_EQ(Int32At(archive, record + 128), static_cast<int32_t>(files[i].size()));
        // Offsets count from the start of the archive, and the files follow one another in record
        // order with no gaps.
        EXPECT_EQ(Int32At(archive, record + 132), static_cast<int32_t>(offset));
        EXPECT_EQ(archive.substr(offset, files[i].size()), files[i]);
        offset += files[i].size();
    }

    // Loaded back, every entry reads as its file.
    ASSERT_TRUE(package->Load());
    EXPECT_EQ(package->m_FileCount, 5);
    EXPECT_STREQ(package->m_ArchiveName, "Pack001.pkg");
    // Removing the tree and the cached listings leaves the archive as the only source, so each
    // read below must come from it.
    std::filesystem::remove_all(m_Root.Native("data"));
    sys::ForgetCachedListings();
    for (int i = 0; i < 5; ++i)
    {
        std::vector<uint8_t> bytes;
        bool fromArchive = false;
        ASSERT_TRUE(package->LoadFileBytes(kNames[i], &bytes, &fromArchive)) << kNames[i];
        EXPECT_TRUE(fromArchive);
        EXPECT_EQ(AsString(bytes), files[i]);
    }
    EXPECT_NE(Log().find("CPackage::[Successfully loaded 'Pack001.pkg' with 5 files]"), std::string::npos);
}

TEST_F(Package, DataTreeWinsAndLookupsIgnoreCaseButNotSeparators)
{
    MakeTree();
    std::unique_ptr<CPackage> package(new CPackage());
    ASSERT_TRUE(package->Generate());
    ASSERT_TRUE(package->Load());

    // Entry 3 is box.ms3d in record order, and the upper-case spelling still finds it.
    EXPECT_EQ(package->FindEntry("DATA\\Models\\BOX.MS3D"), 3);
    // Forward slashes are not treated as backslashes, so this name misses.
    EXPECT_EQ(package->FindEntry("data/models/box.ms3d"), -1);
    EXPECT_EQ(package->FindEntry("data\\models\\none.ms3d"), -1);

    // A newer copy on disk is read in place of the archive entry.
    m_Root.WriteFile("data/textures/gui/button.bmp", "BM-newer");
    std::vector<uint8_t> bytes;
    // Starts true, so the check below shows that LoadFileBytes cleared the flag.
    bool fromArchive = true;
    ASSERT_TRUE(package->LoadFileBytes("data\\textures\\gui\\button.bmp", &bytes, &fromArchive));
    EXPECT_FALSE(fromArchive);
    EXPECT_EQ(AsString(bytes), "BM-newer");

    EXPECT_FALSE(package->LoadFileBytes("data\\textures\\gui\\none.bmp", &bytes, &fromArchive));
    EXPECT_NE(Log().find("'data\\textures\\gui\\none.bmp' not found in package, or on hard drive"),
              std::string::npos);
}

TEST_F(Package, AnEmptyArchiveIsValid)
{
    // A zero count and zero data bytes make a header with no directory and no data, and Load
    // accepts it.
    m_Root.WriteFile("Pack001.pkg", "PACK001 Package.pkg 0 0 ");
    std::unique_ptr<CPackage> package(new CPackage());
    EXPECT_TRUE(package->Load());
    EXPECT_EQ(package->m_FileCount, 0);
    EXPECT_EQ(package->FindEntry("anything"), -1);
}

TEST_F(Package, DamagedArchivesAreRefusedWithALogLine)
{
    // The header claims two entries and 8 data bytes, and each case below appends records and data
    // to it.
    const std::string head2 = "PACK001 Package.pkg 2 8 ";
    // Where the data begins once both records have been read, which is used as entry a's offset.
    const int32_t data2 = static_cast<int32_t>(head2.size() + 2 * 136);
    std::string unterminated = Record("a", 4, data2);
    // Fills all 128 name bytes, so the name field has no terminating zero.
    memset(unterminated.data(), 'n', 128);
    struct Case
    {
        const char* what;
        std::string archive;
        const char* logged;
    };
    const Case kCases[] = {
        { "wrong magic", "PACK002 Package.pkg 0 0 ", "is not a package" },
        { "no header", "", "is not a package" },
        { "huge count", "PACK001 Package.pkg 6000 0 " + std::string(136 * 10, 'x'), "claims 6000 files" },
        { "negative count", "PACK001 Package.pkg -1 0 ", "header of 'Pack001.pkg' is damaged" },
        { "count not a number", "PACK001 Package.pkg two 0 ", "header of 'Pack001.pkg' is damaged" },
        { "overlong archive name", "PACK001 " + std::string(200, 'p') + " 0 0 ", "header of 'Pack001.pkg'" },
        { "directory past the end", head2 + Record("a", 4, data2), "runs past the end" },
        { "offset past the end", head2 + Record("a", 4, data2) + Record("b", 4, data2 + 100) + "aaaabbbb",
          "entry 1 (4 bytes at" },
        { "size past the end", head2 + Record("a", 4, data2) + Record("b", 40, data2 + 4) + "aaaabbbb",
          "entry 1 (40 bytes" },
        { "negative size", head2 + Record("a", -4, data2) + Record("b", 4, data2 + 4) + "aaaabbbb",
          "entry 0 (-4 bytes" },
        { "negative offset", head2 + Record("a", 4, -8) + Record("b", 4, data2 + 4) + "aaaabbbb",
          "entry 0 (4 bytes at -8)" },
        { "unterminated name", head2 + unterminated + Record("b", 4, data2 + 4) + "aaaabbbb",
          "the name of entry 0 has no end" },
    };
    // Each case writes a fresh archive and a new package, so no earlier case can leave entries
    // behind.
    for (const Case& c : kCases)
    {
        m_Root.WriteFile("Pack001.pkg", c.archive);
        std::unique_ptr<CPackage> package(new CPackage());
        EXPECT_FALSE(package->Load()) << c.what;
        EXPECT_EQ(package->m_FileCount, 0) << c.what;
        // A refused archive leaves no entries to look up.
        EXPECT_EQ(package->FindEntry("a"), -1) << c.what;
        EXPECT_NE(Log().find(c.logged), std::string::npos) << c.what;
    }
}

TEST_F(Package, AFileThatCannotBeReadFailsTheBuildAndKeepsTheOldArchive)
{
    MakeTree();
    // The existing archive, which a failed Save must leave unchanged.
    m_Root.WriteFile("Pack001.pkg", "PACK001 Package.pkg 0 0 ");
    std::unique_ptr<CPackage> package(new CPackage());
    package->Reset();
    ASSERT_TRUE(package->AddFile("data\\textures\\gui\\arrow.bmp"));
    ASSERT_TRUE(package->AddFile("data\\textures\\gui\\button.bmp"));
    // A file that cannot be found is refused, and the two entries already added stay as they were.
    EXPECT_FALSE(package->AddFile("data\\textures\\gui\\missing.bmp"));
    EXPECT_EQ(package->m_FileCount, 2);

    // The file was present at AddFile, so Save has to read it again and fail when it finds it
    // gone.
    std::filesystem::remove(m_Root.Native("data/textures/gui/arrow.bmp"));   // vanished before the write
    // Drops the cached listings so the removal is seen.
    sys::ForgetCachedListings();
    EXPECT_FALSE(package->Save());
    EXPECT_EQ(m_Root.ReadFile("Pack001.pkg"), "PACK001 Package.pkg 0 0 ");
    EXPECT_FALSE(sys::FileExists(kPackageTempFileName));

    // A file that changed size since it was added fails the build too.
    m_Root.WriteFile("data/textures/gui/arrow.bmp", "a much longer arrow than before");
    EXPECT_FALSE(package->Save());
    EXPECT_EQ(m_Root.ReadFile("Pack001.pkg"), "PACK001 Package.pkg 0 0 ");
    package->Reset();
}

TEST(PackageTable, AddFileRefusesNamesThatDoNotFitAndMoreThanTheTableHolds)
{
    TempRoot root;
    std::unique_ptr<CPackage> package(new CPackage());
    package->Reset();
    // Five bytes of prefix plus 130 characters give a 135-character name, which does not fit the
    // 128-byte name field.
    const std::string longName = "data\\" + std::string(130, 'x');
    EXPECT_FALSE(package->AddFile(longName.c_str()));
    root.WriteFile("data/one.txt", "1");
    // The same name is accepted every time, so duplicates alone fill the table, and one more is
    // refused.
    for (int i = 0; i < CPackage::kMaxEntries; ++i)
        ASSERT_TRUE(package->AddFile("data\\one.txt"));
    EXPECT_FALSE(package->AddFile("data\\one.txt"));
    EXPECT_EQ(package->m_FileCount, CPackage::kMaxEntries);
}
