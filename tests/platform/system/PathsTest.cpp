#include "platform/system/Paths.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

// Writing through the resolver forgets the cached listing of the folder that
// changed, and only that one. Seen through a second spelling made behind the
// resolver's back: a fresh listing finds the exact spelling, a kept one still
// offers the other case.
TEST(PathResolver, ChangesForgetOnlyTheListingOfTheFolderThatChanged)
{
    struct Case
    {
        const char* what;
        bool (*change)();
    };
    const Case kCases[] = {
        { "open for writing", [] {
              FILE* file = sys::OpenFile("logs\\new.html", "a");
              return file && fclose(file) == 0;
          } },
        { "create a folder", [] { return sys::CreateDirectories("logs\\sub"); } },
        { "remove a file", [] { return sys::RemoveFile("logs\\old.txt"); } },
        { "rename a file", [] { return sys::RenameFile("logs\\old.txt", "logs\\older.txt"); } },
    };
    for (const Case& c : kCases)
    {
        TempRoot root;
        root.WriteFile("logs/Note.txt", "");
        root.WriteFile("logs/old.txt", "");
        root.WriteFile("other/Item.txt", "");
        ASSERT_EQ(sys::ResolvePath("logs\\note.txt"), root.Native("logs/Note.txt"));
        ASSERT_EQ(sys::ResolvePath("other\\item.txt"), root.Native("other/Item.txt"));
        // Behind the resolver's back: TempRoot's own writes forget every listing.
        std::ofstream(root.Native("logs/note.txt")) << "";
        std::ofstream(root.Native("other/item.txt")) << "";

        ASSERT_TRUE(c.change()) << c.what;
        EXPECT_EQ(sys::ResolvePath("logs\\note.txt"), root.Native("logs/note.txt")) << c.what << ": listed again";
        EXPECT_EQ(sys::ResolvePath("other\\item.txt"), root.Native("other/Item.txt")) << c.what << ": kept";
    }
}

// A folder removed or renamed takes the listings below it along: a new
// folder of the old name is listed afresh.
TEST(PathResolver, RenamedFolderTakesItsListingsAlong)
{
    TempRoot root;
    root.WriteFile("maps/old/area/Town.xml", "");
    ASSERT_EQ(sys::ResolvePath("maps\\old\\area\\town.xml"), root.Native("maps/old/area/Town.xml"));
    ASSERT_TRUE(sys::RenameFile("maps\\old", "maps\\kept"));
    std::filesystem::create_directories(root.Native("maps/old/area"));
    std::ofstream(root.Native("maps/old/area/town.xml")) << "";
    EXPECT_EQ(sys::ResolvePath("maps\\old\\area\\town.xml"), root.Native("maps/old/area/town.xml"));
    EXPECT_EQ(sys::ResolvePath("maps\\kept\\area\\TOWN.xml"), root.Native("maps/kept/area/Town.xml"));
}
