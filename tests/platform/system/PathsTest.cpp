#include "platform/system/Paths.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(PathResolver, FindsExistingFilesWhateverTheCaseAndSeparators)
{
    TempRoot root;
    root.WriteFile("data/Textures/lod1/Brick.png", "x");
    struct Case { const char* asked; const char* found; };
    const Case kCases[] = {
        { "data\\textures\\LOD1\\brick.PNG", "data/Textures/lod1/Brick.png" },
        { "DATA/TEXTURES/Lod1/BRICK.png",    "data/Textures/lod1/Brick.png" },
        { "data\\\\textures\\.\\lod1\\Brick.png", "data/Textures/lod1/Brick.png" },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(sys::ResolvePath(c.asked), root.Native(c.found)) << c.asked;
}

TEST(PathResolver, PrefersTheExactSpellingWhenTwoNamesDifferOnlyInCase)
{
    TempRoot root;
    root.WriteFile("cfg/Config.cfg", "a");
    root.WriteFile("cfg/config.cfg", "b");
    EXPECT_EQ(sys::ResolvePath("cfg\\config.cfg"), root.Native("cfg/config.cfg"));
    EXPECT_EQ(sys::ResolvePath("cfg\\Config.cfg"), root.Native("cfg/Config.cfg"));
}

TEST(PathResolver, CreatesMissingPartsWithTheSpellingGiven)
{
    TempRoot root;
    root.WriteFile("Data/keep.txt", "");
    // The existing folder keeps its spelling; the new ones take the one asked for.
    EXPECT_TRUE(sys::CreateDirectories("data\\LogFiles\\Old"));
    EXPECT_TRUE(std::filesystem::is_directory(root.Native("Data/LogFiles/Old")));

    FILE* file = sys::OpenFile("DATA\\logfiles\\New_Log.html", "wb");
    ASSERT_NE(file, nullptr);
    fclose(file);
    EXPECT_TRUE(std::filesystem::exists(root.Native("Data/LogFiles/New_Log.html")));
    // A file made after its folder was listed is found by the next lookup.
    EXPECT_EQ(sys::ResolvePath("data\\logfiles\\new_log.HTML"), root.Native("Data/LogFiles/New_Log.html"));
}

TEST(PathResolver, ReportsMissingFilesAndListsFolders)
{
    TempRoot root;
    root.WriteFile("src/a.png", "1");
    root.WriteFile("src/sub/b.png", "2");
    EXPECT_EQ(sys::OpenFile("src\\missing.png", "rb"), nullptr);
    EXPECT_FALSE(sys::FileExists("nowhere\\a.png"));

    std::vector<sys::DirEntry> entries;
    ASSERT_TRUE(sys::ListDirectory("SRC", &entries));
    ASSERT_EQ(entries.size(), 2u);
    for (const sys::DirEntry& entry : entries)
        EXPECT_EQ(entry.isDirectory, entry.name == "sub");
    EXPECT_FALSE(sys::ListDirectory("c:\\Vormelt\\Pellworth", &entries));
}
