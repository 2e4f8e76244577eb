// The file dialogs' browser on a tree the test makes: folders first and ".."
// everywhere but the root, the type's pattern without case, at most 510
// entries, long names kept whole, an empty and an unreadable folder, the
// walk up and down, the scroll figures, rows taking clicks only where shown
// and the path Open and Save act on.
#include "ui/FileBrowser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
    class FileBrowserTree : public testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Root = fs::temp_directory_path() / ("skarnhold-browser-" + std::to_string(::getpid()));
            fs::remove_all(m_Root);
            fs::create_directories(m_Root / "Maps");
            fs::create_directories(m_Root / "empty");
            Write("Readme.TXT", "hello");
            Write("picture.BMP", std::string(2500, 'x'));
            Write("second.bmp", "b");
            Write(m_LongName, "long");
            Write("a_very_long_name_that_differs_only_at_the_end_2.bmp", "other");
        }
        void TearDown() override { fs::remove_all(m_Root); }
        void Write(const std::string& name, const std::string& bytes) const
        {
            std::ofstream(m_Root / name, std::ios::binary) << bytes;
        }
        std::string Root() const { return m_Root.string(); }

        fs::path          m_Root;
        const std::string m_LongName = "a_very_long_name_that_differs_only_at_the_end_1.bmp";
    };

    std::vector<std::string> Names(const CFileBrowser& browser)
    {
        std::vector<std::string> names;
        for (const FileBrowserEntry& entry : browser.Entries())
            names.push_back(entry.name);
        return names;
    }
}

TEST_F(FileBrowserTree, FoldersComeFirstAndThePatternIgnoresCase)
{
    CFileBrowser browser;
    ASSERT_TRUE(browser.Rescan(Root(), "Bitmap Images (*.bmp)"));
    const std::vector<std::string> expected = { "..", "Maps", "empty", m_LongName,
                                                "a_very_long_name_that_differs_only_at_the_end_2.bmp", "picture.BMP",
                                                "second.bmp" };
    EXPECT_EQ(Names(browser), expected);
    EXPECT_EQ(browser.Entries()[5].size, 2500u);
    EXPECT_FALSE(browser.Entries()[1].isFile);

    // A new type rescans: everything, the text file too.
    ASSERT_TRUE(browser.Rescan(Root(), "All Files (*.*)"));
    EXPECT_EQ(browser.Entries().size(), 8u);   // "..", two folders, five files
}

TEST_F(FileBrowserTree, EmptyAndUnreadableFoldersListNothingButTheWayUp)
{
    CFileBrowser browser;
    ASSERT_TRUE(browser.Rescan((m_Root / "empty").string(), "All Files (*.*)"));
    EXPECT_EQ(Names(browser), std::vector<std::string>{ ".." });
    EXPECT_FALSE(browser.Rescan((m_Root / "missing").string(), "All Files (*.*)"));
    EXPECT_TRUE(browser.Entries().empty());
    EXPECT_EQ(browser.ThumbLength(), 12);

    // A file is no folder to list; nor is a folder without the right to read
    // it (for a user that rights bind: the superuser reads it all the same).
    ASSERT_TRUE(browser.Rescan((m_Root / "empty").string(), "All Files (*.*)"));
    EXPECT_FALSE(browser.Rescan((m_Root / "Readme.TXT").string(), "All Files (*.*)"));
    EXPECT_TRUE(browser.Entries().empty());
    const fs::path locked = m_Root / "locked";
    fs::create_directories(locked);
    Write("locked/inside.txt", "x");
    fs::permissions(locked, fs::perms::none);
    if (::geteuid() != 0)
    {
        EXPECT_FALSE(browser.Rescan(locked.string(), "All Files (*.*)"));
        EXPECT_TRUE(browser.Entries().empty());
    }
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(FileBrowserTree, AtMost510EntriesAreListed)
{
    for (int i = 0; i < 600; ++i)
        Write("many" + std::to_string(i) + ".dat", "");
    CFileBrowser browser;
    ASSERT_TRUE(browser.Rescan(Root(), "Data (*.dat)"));
    EXPECT_EQ(browser.Entries().size(), size_t(kMaxFileEntries));
}

// Two names alike in their first 31 characters are shown alike and open
// their own files.
TEST_F(FileBrowserTree, LongNamesAreKeptWholeAndCutOnlyForDisplay)
{
    CFileBrowser browser;
    ASSERT_TRUE(browser.Rescan(Root(), "(*.bmp)"));
    const std::string& first = browser.Entries()[3].name;
    const std::string& second = browser.Entries()[4].name;
    EXPECT_EQ(CFileBrowser::ShownName(first), CFileBrowser::ShownName(second));
    EXPECT_EQ(CFileBrowser::ShownName(first).size(), 31u);
    std::string path;
    ASSERT_TRUE(CFileBrowser::BuildChosenPath(Root(), first, &path));
    std::ifstream file(path);
    std::string text;
    file >> text;
    EXPECT_EQ(text, "long");
}

TEST(FileBrowserPaths, OpenAndSaveBuildThePathFromTheFolderAndTheTypedName)
{
    std::string path = "unchanged";
    EXPECT_FALSE(CFileBrowser::BuildChosenPath("/home/user", "", &path));
    EXPECT_EQ(path, "unchanged");
    EXPECT_FALSE(CFileBrowser::BuildChosenPath("/home/user", std::string(300, 'n'), &path));
    ASSERT_TRUE(CFileBrowser::BuildChosenPath("/home/user", "units.xml", &path));
    EXPECT_EQ(path, "/home/user/units.xml");
    ASSERT_TRUE(CFileBrowser::BuildChosenPath("/", "units.xml", &path));
    EXPECT_EQ(path, "/units.xml");
}

TEST(FileBrowserPaths, WalkingTheTree)
{
    struct Case { const char* folder; const char* name; bool opens; const char* next; };
    const Case cases[] = {
        { "/", "..", true, "/" },                  // the root stays
        { "/home", "..", true, "/" },
        { "/home/user/maps", "..", true, "/home/user" },
        { "/home/user", ".", true, "/home/user" },
        { "/home/user", "maps", true, "/home/user/maps" },
        { "/", "tmp", true, "/tmp" },
    };
    for (const Case& c : cases)
    {
        std::string next;
        EXPECT_EQ(CFileBrowser::FolderAfterOpening(c.folder, c.name, &next), c.opens) << c.folder << " " << c.name;
        EXPECT_EQ(next, c.next) << c.folder << " " << c.name;
    }
    std::string next = "kept";
    const std::string deep = "/" + std::string(250, 'd');
    EXPECT_FALSE(CFileBrowser::FolderAfterOpening(deep, std::string(20, 'e'), &next));
    EXPECT_EQ(next, "kept");
}

TEST_F(FileBrowserTree, ScrollFiguresAndVisibleRowsOnly)
{
    CFileBrowser browser;
    fs::create_directories(m_Root / "eight");
    for (int i = 0; i < 7; ++i)
        Write("eight/f" + std::to_string(i), "");
    ASSERT_TRUE(browser.Rescan((m_Root / "eight").string(), "(*.*)"));   // ".." and 7 files
    ASSERT_EQ(browser.Entries().size(), 8u);
    EXPECT_EQ(browser.ListOffset(124 - browser.ThumbLength()), 0.0f);

    fs::create_directories(m_Root / "twenty");
    for (int i = 0; i < 19; ++i)
        Write("twenty/f" + std::to_string(i), "");
    ASSERT_TRUE(browser.Rescan((m_Root / "twenty").string(), "(*.*)"));
    ASSERT_EQ(browser.Entries().size(), 20u);
    EXPECT_EQ(browser.ThumbLength(), 55);   // 9 / 20 x 124
    EXPECT_EQ(browser.ListOffset(124 - 55), -176.0f);

    // Unscrolled: row 0 at the list's top, row 8 the last one shown; the
    // rows below the list (down to the file-name entry) take no click.
    EXPECT_EQ(browser.RowAt(20.0f, 72.0f, 0.0f), 0);
    EXPECT_EQ(browser.RowAt(20.0f, 70.0f + 16 * 8 + 4, 0.0f), 8);
    EXPECT_EQ(browser.RowAt(20.0f, 222.0f, 0.0f), -1);
    EXPECT_EQ(browser.RowAt(20.0f, 240.0f, 0.0f), -1);
    EXPECT_EQ(browser.RowAt(340.0f, 72.0f, 0.0f), -1);
    EXPECT_EQ(browser.RowAt(20.0f, 72.0f, -176.0f), 11);
}

TEST(FileBrowserPatterns, TypeTextsAndWildcards)
{
    EXPECT_EQ(CFileBrowser::PatternOf("Bitmap Images (*.bmp)"), "*.bmp");
    EXPECT_EQ(CFileBrowser::PatternOf("no brackets"), "*");
    EXPECT_EQ(CFileBrowser::PatternOf("empty ()"), "*");
    struct Case { const char* name; const char* pattern; bool matches; };
    const Case cases[] = {
        { "a.BMP", "*.bmp", true }, { "a.bmp.txt", "*.bmp", false }, { "README", "*.*", true },
        { "ab.tga", "a?.tga", true }, { "abc.tga", "a?.tga", false }, { "x", "*", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFileBrowser::MatchesPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}
