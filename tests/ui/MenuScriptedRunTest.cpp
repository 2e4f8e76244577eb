// The real game under a virtual X server of the test's own, played through
// its menus by xdotool as a new user plays it: the main menu with the
// early-access notice, the notice's button, "OFFLINE PRACTICE" from the
// first entry, the first card, Enter on the start-game screen, Escape for
// "Menu", its "Main Menu" back to the main menu, and "Options" to the video
// settings. A second run chooses "OFFLINE PRACTICE" with the keys alone:
// Down lights the second entry, Up the first again, and Enter opens it. Each
// step waits for the game's log to say it happened (or, for a
// button that acts on its release, for a screenshot that proves a frame saw
// the press). The game's own screenshot key (F5) pictures every step; the
// pictures are copied to "menu-run-screenshots" beside the test, named by
// step. Without Xvfb or xdotool the test fails under CI and skips elsewhere.
#include "tests/support/GameTree.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScriptedGame.h"
#include "tests/support/TempRoot.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    const int kStepSeconds = 240;   // a step under the sanitizers, the first world start included

    // The game's window on a 1024 x 768 display mode (the demo's Config.cfg).
    const ScreenPoint kNoticeButton = { 337 + 180, 193 + 356 };   // "OK! I Understand." of the notice
    // "OFFLINE PRACTICE" of the main menu, at its lowest row: the window it
    // opens puts no card there (between the second and the third), so the
    // press still held when the window appears chooses nothing.
    const ScreenPoint kFirstEntry = { 512, 428 };
    const ScreenPoint kOptionsEntry = { 512, 384 + 2 * 45 + 22 };  // the third entry
    const ScreenPoint kFirstCard = { 214 + 300, 121 + 100 };       // the Vigilante card
    const ScreenPoint kMainMenuButton = { 377 + 200, 314 + 110 };  // "Main Menu" of "Menu"
    const ScreenPoint kVideoButton = { 392 + 120, 276 + 43 };     // "Video Settings" of "Options"
    const ScreenPoint kAside = { 6, 762 };                         // over no entry and no window
    const int kKeyPictures = 24;                                   // pictures a key may take to show

    // The main menu's entries: rows of 64 design units scaled by 1024/1920 of
    // 4/3, from the screen's middle down; the lit one drawn in amber.
    const float kEntryScale = 1024 / 1920.0f * 1.333f;
    int EntryTop(int k) { return 384 + static_cast<int>(64.0f * k * kEntryScale); }
    bool Amber(uint32_t p)
    {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return r >= 170 && g >= 100 && g <= 200 && b <= 90;
    }
    int LitEntry(const ScreenPicture& menu)
    {
        for (int k = 0; k < 6; ++k)
            if (CountPixels(menu, 512 - 180, EntryTop(k) + 4, 512 + 180, EntryTop(k + 1) - 4, Amber) >= 400)
                return k;
        return -1;
    }

    // Taps `key` until a picture shows entry `lit` lit; a tap that falls
    // between two of the menu's refreshes is lost, so it is tapped again.
    bool KeyLightsEntry(CScriptedGame& play, const std::string& key, int lit, const std::string& step)
    {
        for (int attempt = 0; attempt < kKeyPictures; ++attempt)
        {
            if (!play.Picture(step))
                return false;
            const int shown = LitEntry(play.LastPicture());
            std::printf("%s: entry %d lit\n", step.c_str(), shown);
            if (shown == lit)
                return true;
            play.TapKey(key);
        }
        return false;
    }
}

// A display and a laid-out tree of the run's own; the game is started by the
// test, which names the folder of its pictures.
class MenuScriptedRun : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::string missing = MissingForScriptedRun(m_Display.Name());
        if (!missing.empty() && UnderCI())
            FAIL() << missing << " on this CI machine";
        if (!missing.empty())
            GTEST_SKIP() << missing << " on this machine";
        std::string error;
        ASSERT_TRUE(LayOutGameTree(m_Root.Path(), &error)) << error;
    }

    std::unique_ptr<CScriptedGame> Start(const std::string& pictures)
    {
        const std::vector<std::string> environment =
            ScriptedGameEnvironment(m_Display.Name(), m_Root.Native("skarnhold.lock"));
        return std::make_unique<CScriptedGame>(m_Display.Name(), m_Root.Path(),
                                               StartProgram({}, m_Root.Path(), environment),
                                               fs::current_path() / pictures, kStepSeconds);
    }

    VirtualDisplay m_Display;
    TempRoot       m_Root;
};

TEST_F(MenuScriptedRun, ANewUserClicksThroughToAnOfflineRoundAndBack)
{
    const std::unique_ptr<CScriptedGame> game = Start("menu-run-screenshots");
    CScriptedGame& play = *game;
    bool ok = play.FindWindow() && play.WaitForLog("Finished entering Main Menu...") &&
              play.WaitForLog("Opened window 86:");
    EXPECT_TRUE(ok) << "the main menu and its notice did not come up";
    ok = ok && play.PictureShowing("main-menu-and-notice") && play.ClickButton(kNoticeButton, "notice-closed");
    EXPECT_TRUE(ok) << "the notice's button was not pictured";
    ok = ok && play.HoldUntilLog(kFirstEntry, "Opened window 34:") && play.Picture("offline-practice");
    EXPECT_TRUE(ok) << "the first entry did not open OFFLINE PRACTICE";
    ok = ok && play.HoldUntilLog(kFirstCard, "Starting Offline Practice Scenario 0...") &&
         play.WaitForLog("Finished starting offline practice...") && play.PictureShowing("start-game-screen");
    EXPECT_TRUE(ok) << "the first card did not start offline practice";
    ok = ok && play.HoldKeyUntilLog("Return", "Team selected") && play.Picture("round");
    EXPECT_TRUE(ok) << "Enter on the start-game screen did not start the round";
    ok = ok && play.HoldKeyUntilLog("Escape", "Opened window 6:") && play.Picture("in-game-menu");
    EXPECT_TRUE(ok) << "Escape did not open Menu";
    ok = ok && play.ClickButton(kMainMenuButton, "main-menu-button") &&
         play.WaitForLog("Finished entering Main Menu...", 2) && play.PictureShowing("back-at-main-menu");
    EXPECT_TRUE(ok) << "Main Menu did not return to the main menu";
    ok = ok && play.HoldUntilLog(kOptionsEntry, "Opened window 2:") && play.Picture("options") &&
         play.ClickButtonUntilLog(kVideoButton, "video-settings", "Opened window 28:");
    EXPECT_TRUE(ok) << "Options did not lead to the video settings";

    play.Terminate();
    const ProgramResult result = play.Finish(60);
    if (DisplayRefusedTheWindow(result))
        GTEST_SKIP() << "the virtual display refused the window:\n" << result.output;
    EXPECT_TRUE(ok) << play.Logs();
}

TEST_F(MenuScriptedRun, ANewUserChoosesOfflinePracticeWithTheKeys)
{
    const std::unique_ptr<CScriptedGame> game = Start("menu-keys-run-screenshots");
    CScriptedGame& play = *game;
    bool ok = play.FindWindow() && play.WaitForLog("Finished entering Main Menu...") &&
              play.WaitForLog("Opened window 86:") && play.PictureShowing("main-menu-and-notice") &&
              play.ClickButton(kNoticeButton, "notice-closed");
    EXPECT_TRUE(ok) << "the main menu and its notice did not come up, or the notice did not close";
    // The notice's button lies over an entry, which the pointer lit: it
    // moves aside, and the first entry is lit with the keys.
    play.MoveTo(kAside);
    ok = ok && KeyLightsEntry(play, "Up", 0, "first-entry-lit");
    EXPECT_TRUE(ok) << "Up did not light the first entry";
    ok = ok && KeyLightsEntry(play, "Down", 1, "down") && KeyLightsEntry(play, "Up", 0, "up");
    EXPECT_TRUE(ok) << "Down did not light the second entry, or Up the first again";
    ok = ok && play.TapKeyUntilLog("Return", "Opened window 34: OFFLINE PRACTICE", 1, 60) &&
         play.Picture("offline-practice-by-keys");
    EXPECT_TRUE(ok) << "Enter on the first entry did not open OFFLINE PRACTICE";

    play.Terminate();
    const ProgramResult result = play.Finish(60);
    if (DisplayRefusedTheWindow(result))
        GTEST_SKIP() << "the virtual display refused the window:\n" << result.output;
    EXPECT_TRUE(ok) << play.Logs();
}
