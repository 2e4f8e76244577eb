// The file dialogs' panel driven by the mouse over a tree the test makes: a
// click on a file puts its whole name into the name entry, a second click
// on a folder walks into it and ".." and the back button walk out, changing
// the type rescans with the selection emptied, the arrows scroll, only the
// rows shown take clicks, the rows are drawn cut to their column, and "Open"
// with no name keeps the dialog open.
#include "tests/ui/GUITestSupport.h"

#include "ui/FileDialog.h"
#include "ui/MenuActions.h"
#include "ui/MenuWindows.h"
#include "ui/ScreenMessages.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
    class FileDialogPanel : public GUITest
    {
    protected:
        void SetUp() override
        {
            GUITest::SetUp();
            // The process id in the name keeps test processes that run at once from sharing one
            // tree.
            m_Root = fs::temp_directory_path() / ("skarnhold-dialog-" + std::to_string(::getpid()));
            // Clears any tree left by an earlier run that ended before TearDown, so the entry
            // counts asserted below hold.
            fs::remove_all(m_Root);
            fs::create_directories(m_Root / "Maps" / "inner");
            // Two bitmaps whose extensions differ in case, one text file and one name longer than
            // 31 characters; each file holds the single byte "x".
            for (const char* name : { "alpha.bmp", "Beta.BMP", "gamma.txt", kLongName })
                std::ofstream(m_Root / name) << "x";
        }
        void TearDown() override
        {
            fs::remove_all(m_Root);
            GUITest::TearDown();
        }

        // Opens a dialog showing the test's tree; its slot.
        int OpenAt(int windowId, const fs::path& folder)
        {
            // With every other window closed, the dialog opened next is the topmost one, so
            // TopmostWindow yields its slot.
            Gui().CloseAllWindows();
            Gui().OpenMenuWindow(windowId, -1.0f, -1.0f);
            const int slot = Gui().TopmostWindow();
            EXPECT_GE(slot, 0);
            CGUIControl& list = Gui().windows[slot].controls[kFileDialogFolderList];
            // Overwrites the folder list's chosen item with the test folder, cut to
            // kGUITextLength, so the dialog lists the test tree instead of the current directory
            // it opens on.
            std::snprintf(list.items[static_cast<int>(list.selection)], kGUITextLength, "%s", folder.c_str());
            // The flag makes the next pass read the folder again.
            g_FileDialog.rescanFiles = true;
            // A pass with the button up and the cursor just above and left of the window hits no
            // control and only performs the rescan.
            Pass(slot, -1, -1, false);
            return slot;
        }

        // One input pass of the dialog with the mouse at a point of the window.
        void Pass(int slot, float dx, float dy, bool held, double advanceMs = 300.0)
        {
            // Every pass moves the test clock on, by 300 ms unless told otherwise, which spaces
            // out successive clicks.
            m_Clock.m_Time += advanceMs;
            const CGUIWindow& window = Gui().windows[slot];
            // Offsets are from the window's top-left corner and are truncated to whole pixels.
            TestMouse::cursor = POINT{ static_cast<int32_t>(window.x + dx), static_cast<int32_t>(window.y + dy) };
            TestMouse::held = held;
            Gui().UpdateWindowControls(slot);
        }
        // Rows start 74 pixels down the window and are 16 apart, with x 40 in the name column; row
        // 2 is clicked at y 106.
        void ClickRow(int slot, int row) { Pass(slot, 40, 74 + 16.0f * row, true); }
        // Gives the index among the browser's entries, or -1 when absent; that index is the
        // on-screen row only while the list is scrolled to the top.
        int Row(const std::string& name) const
        {
            const auto& entries = g_FileDialog.browser.Entries();
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].name == name)
                    return static_cast<int>(i);
            return -1;
        }
        std::string NameEntry(int slot) const { return Gui().windows[slot].controls[kFileDialogNameEntry].text; }

        static constexpr const char* kLongName = "a_name_much_longer_than_thirty_one_characters.bmp";
        fs::path m_Root;
    };
}

TEST_F(FileDialogPanel, AClickedFilePutsItsWholeNameIntoTheEntry)
{
    const int slot = OpenAt(MENU_WINDOW_OPEN_ENTITY_FILE, m_Root);
    // "inner" is absent because it lies inside Maps.
    ASSERT_EQ(g_FileDialog.browser.Entries().size(), 6u);   // "..", "Maps", four files
    const int row = Row(kLongName);
    ASSERT_GE(row, 0);
    ClickRow(slot, row);
    EXPECT_EQ(g_FileDialog.selectedFileEntry, row);
    EXPECT_EQ(NameEntry(slot), kLongName);
    EXPECT_EQ(g_FileDialog.fileDialogWindow, slot);
    std::string path;
    // The chosen path is the dialog's folder joined with the name entry.
    ASSERT_TRUE(FileDialogChosenPath(Gui(), slot, &path));
    EXPECT_EQ(path, (m_Root / kLongName).string());
}

TEST_F(FileDialogPanel, ASecondClickOnAFolderWalksInAndDotDotAndBackWalkOut)
{
    const int slot = OpenAt(MENU_WINDOW_OPEN_ENTITY_FILE, m_Root);
    const int maps = Row("Maps");
    ClickRow(slot, maps);
    EXPECT_EQ(FileDialogFolder(Gui(), slot), m_Root.string());   // one click only selects
    ClickRow(slot, maps);
    EXPECT_EQ(FileDialogFolder(Gui(), slot), (m_Root / "Maps").string());
    EXPECT_EQ(g_FileDialog.selectedFileEntry, -1);
    // Releases the button; after walking into Maps the list is "..", then "inner".
    Pass(slot, -1, -1, false);
    ASSERT_EQ(Row("inner"), 1);

    ClickRow(slot, 1);
    ClickRow(slot, 1);
    EXPECT_EQ(FileDialogFolder(Gui(), slot), (m_Root / "Maps" / "inner").string());
    Pass(slot, -1, -1, false);
    ClickRow(slot, Row(".."));
    ClickRow(slot, Row(".."));
    EXPECT_EQ(FileDialogFolder(Gui(), slot), (m_Root / "Maps").string());

    // Point (330, 35) is the back button; the 600 ms advance carries it past that button's 500 ms
    // repeat guard.
    Pass(slot, 330, 35, true, 600.0);   // the back button
    EXPECT_EQ(FileDialogFolder(Gui(), slot), m_Root.string());
    Pass(slot, 330, 35, true, 100.0);   // held on: no second step within 500 ms
    EXPECT_EQ(FileDialogFolder(Gui(), slot), m_Root.string());
}

TEST_F(FileDialogPanel, ChangingTheTypeRescansWithTheSelectionEmptied)
{
    // The image dialog opens on the last of its five types, index 4.
    const int slot = OpenAt(MENU_WINDOW_OPEN_IMAGE, m_Root);   // opens on "All Files (*.*)"
    EXPECT_EQ(g_FileDialog.browser.Entries().size(), 6u);
    ClickRow(slot, Row("gamma.txt"));
    ASSERT_GE(g_FileDialog.selectedFileEntry, 0);
    // The type is changed directly on the control; the next pass notices the change.
    Gui().windows[slot].controls[kFileDialogTypeList].selection = 0.0f;   // "Bitmap Images (*.bmp)"
    Pass(slot, -1, -1, false);
    EXPECT_EQ(g_FileDialog.selectedFileEntry, -1);
    // The bitmap filter ignores case, so alpha.bmp, Beta.BMP and the long name all remain.
    EXPECT_EQ(g_FileDialog.browser.Entries().size(), 5u);   // "..", "Maps" and three bitmaps
    EXPECT_EQ(Row("gamma.txt"), -1);
    EXPECT_GE(Row("Beta.BMP"), 0);
}

TEST_F(FileDialogPanel, TheArrowsScrollAndOnlyShownRowsTakeClicks)
{
    // Twenty files, file10.dat to file29.dat, make 26 entries, more than the list shows at once.
    for (int i = 0; i < 20; ++i)
        std::ofstream(m_Root / ("file" + std::to_string(10 + i) + ".dat")) << "x";
    const int slot = OpenAt(MENU_WINDOW_OPEN_ENTITY_FILE, m_Root);
    const int thumb = g_FileDialog.browser.ThumbLength();
    // Each step lands 40 ms after the last, past the 33 ms arrow guard; 100 steps are enough to
    // reach the bottom, where scrolling stops at the track length less the thumb.
    for (int step = 0; step < 100; ++step)
        Pass(slot, 330, 200, true, 40.0);   // the down arrow
    EXPECT_EQ(g_FileDialog.fileListScroll, kFileScrollTrack - thumb);
    Pass(slot, 330, 56, true, 40.0);        // the up arrow
    // One arrow step moves the scroll by 2.
    EXPECT_EQ(g_FileDialog.fileListScroll, kFileScrollTrack - thumb - 2);
    Pass(slot, 330, 56, true, 10.0);        // within 33 ms: no step
    EXPECT_EQ(g_FileDialog.fileListScroll, kFileScrollTrack - thumb - 2);

    for (int step = 0; step < 100; ++step)
        Pass(slot, 330, 56, true, 40.0);
    EXPECT_EQ(g_FileDialog.fileListScroll, 0);
    // Row 10 would sit under the name entry, below the list: it takes no click.
    Pass(slot, 100, 74 + 16.0f * 10, true);
    EXPECT_EQ(g_FileDialog.selectedFileEntry, -1);
    // A single space is what the name entry holds when no file has been chosen.
    EXPECT_STREQ(NameEntry(slot).c_str(), " ");
}

TEST_F(FileDialogPanel, RowsAreDrawnWithNamesCutToTheirColumn)
{
    const int slot = OpenAt(MENU_WINDOW_OPEN_ENTITY_FILE, m_Root);
    const CGUIWindow& window = Gui().windows[slot];
    m_TitleFont.m_Texts.clear();
    // Draws control 0, of kind 42, at the window's origin with full alpha, recording its text in
    // the title font.
    Gui().RenderControl(0, 42, 0, 255, 0.0f, slot, 0, window.x, window.y);
    // Names are cut to their first 31 characters.
    EXPECT_NE(m_TitleFont.Find(std::string(kLongName).substr(0, 31)), nullptr);
    EXPECT_EQ(m_TitleFont.Find(kLongName), nullptr);
    EXPECT_NE(m_TitleFont.Find("File Folder"), nullptr);
    // The one-byte files are listed as "0 kB".
    EXPECT_NE(m_TitleFont.Find("0 kB"), nullptr);
    EXPECT_NE(m_TitleFont.Find("Name"), nullptr);
}

TEST_F(FileDialogPanel, OpenWithoutANameKeepsTheDialogOpen)
{
    const int slot = OpenAt(MENU_WINDOW_OPEN_ENTITY_FILE, m_Root);
    // The name entry is still empty here, so the action shows a message instead of closing the
    // window.
    Gui().PerformMenuAction(MENU_ACTION_OPEN_ENTITY_FILE, 0, 0);
    EXPECT_EQ(Gui().TopmostWindow(), slot);
    EXPECT_STREQ(g_szScreenMessage, "Type or choose a file name first!");
}

TEST_F(FileDialogPanel, TheFourDialogsShareOneLayout)
{
    // types is how many file types the dialog offers, chosenType the one it opens on, and action 0
    // means the first button runs no menu action.
    struct Case { int id; const char* title; const char* button; int action; int types; int chosenType; };
    const Case cases[] = {
        { MENU_WINDOW_OPEN_IMAGE, "Open Image...", "Open", 0, 5, 4 },
        { MENU_WINDOW_OPEN_CITY, "Open City...", "Open", 0, 2, 1 },
        { MENU_WINDOW_OPEN_ENTITY_FILE, "Open Entity File...", "Open", MENU_ACTION_OPEN_ENTITY_FILE, 1, 0 },
        { MENU_WINDOW_SAVE_ENTITY_FILE, "Save Entity File...", "Save", MENU_ACTION_SAVE_ENTITY_FILE, 1, 0 },
    };
    for (const Case& c : cases)
    {
        Gui().CloseAllWindows();
        Gui().OpenMenuWindow(c.id, -1.0f, -1.0f);
        const int slot = Gui().TopmostWindow();
        ASSERT_GE(slot, 0) << c.title;
        const CGUIWindow& window = Gui().windows[slot];
        EXPECT_STREQ(window.title, c.title);
        EXPECT_EQ(window.width, 353.0f);
        EXPECT_EQ(window.height, 280.0f);
        ASSERT_EQ(window.controlCount, 6) << c.title;
        EXPECT_EQ(window.controls[0].kind, 42);
        EXPECT_STREQ(window.controls[1].text, c.button);
        EXPECT_EQ(window.controls[1].actionId, c.action);
        EXPECT_EQ(window.controls[2].actionId, MENU_ACTION_CLOSE_TOP_WINDOW);
        EXPECT_EQ(static_cast<int>(window.controls[kFileDialogTypeList].selection), c.chosenType) << c.title;
        // The type list's value is its last index, so the count is value + 1.
        EXPECT_EQ(window.controls[kFileDialogTypeList].value + 1.0f, static_cast<float>(c.types)) << c.title;
        EXPECT_STREQ(window.controls[kFileDialogFolderList].items[0], "/");
        // Without OpenAt, a dialog opens in the current directory.
        EXPECT_EQ(FileDialogFolder(Gui(), slot), fs::current_path().string());
    }
}
