// The real game under a virtual X server of the test's own, played through
// its menus by xdotool as a new user plays it: the main menu with the
// early-access notice, the notice's button, "OFFLINE PRACTICE" from the
// first entry, the first card, Enter on the start-game screen, Escape for
// "Menu", its "Main Menu" back to the main menu, and "Options" to the video
// settings. Each step waits for the game's log to say it happened (or, for a
// button that acts on its release, for a screenshot that proves a frame saw
// the press). The game's own screenshot key (F5) pictures every step; the
// pictures are copied to "menu-run-screenshots" beside the test, named by
// step. Without Xvfb or xdotool the test fails under CI and skips elsewhere.
#include "tests/support/GameTree.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScreenPicture.h"
#include "tests/support/TempRoot.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    const int kStepSeconds = 240;   // a step under the sanitizers, the first world start included
    const int kPressCycleSeconds = 2;
    const int kFadePictures = 10;
    const int kFlatColours = 16;

    // The game's window on a 1024 x 768 display mode (the demo's Config.cfg).
    struct Point
    {
        int x, y;
    };
    const Point kNoticeButton = { 337 + 180, 193 + 356 };   // "OK! I Understand." of the notice
    // "OFFLINE PRACTICE" of the main menu, at its lowest row: the window it
    // opens puts no card there (between the second and the third), so the
    // press still held when the window appears chooses nothing.
    const Point kFirstEntry = { 512, 428 };
    const Point kOptionsEntry = { 512, 384 + 2 * 45 + 22 };  // the third entry
    const Point kFirstCard = { 214 + 300, 121 + 100 };       // the Vigilante card
    const Point kMainMenuButton = { 377 + 200, 314 + 110 };  // "Main Menu" of "Menu"
    const Point kVideoButton = { 392 + 120, 276 + 43 };     // "Video Settings" of "Options"

    int Count(const std::string& text, const std::string& what)
    {
        int count = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
            ++count;
        return count;
    }

    class ScriptedRun
    {
    public:
        ScriptedRun(const std::string& display, const std::string& game, pid_t pid)
            : m_Display(display), m_Game(game), m_Pid(pid)
        {
            m_Pictures = fs::current_path() / "menu-run-screenshots";
            fs::remove_all(m_Pictures);
            fs::create_directories(m_Pictures);
        }

        // xdotool with the display; its exit status.
        int Xdo(const std::string& arguments)
        {
            const std::string command = "DISPLAY=" + m_Display + " xdotool " + arguments + " >/dev/null 2>&1";
            return system(command.c_str());
        }

        bool FindWindow()
        {
            return WaitFor(kStepSeconds, [&] {
                FILE* pipe = popen(("DISPLAY=" + m_Display + " xdotool search --onlyvisible --pid " +
                                    std::to_string(m_Pid) + " 2>/dev/null").c_str(),
                                   "r");
                char line[64] = {};
                const bool found = pipe && fgets(line, sizeof line, pipe);
                if (pipe)
                    pclose(pipe);
                if (found)
                    m_Window = std::string(line, strcspn(line, "\n"));
                return found;
            });
        }

        std::string Logs() const { return ReadLogs(m_Game); }

        // Waits until the log holds `text` at least `times` times.
        bool WaitForLog(const std::string& text, int times = 1)
        {
            return WaitFor(kStepSeconds, [&] { return Count(Logs(), text) >= times; });
        }

        void MoveTo(Point p) { Xdo("mousemove --window " + m_Window + " " + std::to_string(p.x) + " " + std::to_string(p.y)); }

        // Holds the left button at p until the log holds `text` `times` times.
        bool HoldUntilLog(Point p, const std::string& text, int times = 1)
        {
            MoveTo(p);
            Xdo("mousedown 1");
            const bool seen = WaitForLog(text, times);
            Xdo("mouseup 1");
            return seen;
        }

        // A button acts on its release: the press is held until a frame has
        // pictured it, then let go, and a second picture shows the frame after.
        bool ClickButton(Point p, const std::string& step)
        {
            MoveTo(p);
            Xdo("mousedown 1");
            const bool pressed = Picture(step + "-pressed");
            Xdo("mouseup 1");
            return pressed && Picture(step);
        }

        bool HoldKeyUntilLog(const std::string& key, const std::string& text, int times = 1)
        {
            MoveTo({ 512, 10 });
            Xdo("keydown " + key);
            const bool seen = WaitForLog(text, times);
            Xdo("keyup " + key);
            return seen;
        }

        // The game's screenshot key until the next picture exists, copied
        // beside the test under the step's name. The game takes a picture
        // when it sees the key go down, so a press that finds the key still
        // seen as held from the last picture is let go and pressed again.
        bool Picture(const std::string& step) { return TakeShot() && Keep(step); }

        // Pictures until one shows more than a flat colour (the screen fades
        // in from black after each change of game flow).
        bool PictureShowing(const std::string& step)
        {
            for (int attempt = 0; attempt < kFadePictures; ++attempt)
            {
                if (!TakeShot())
                    return false;
                if (DistinctColours(ReadScreenPicture(ReadWhole(Shot(m_Shots - 1))), 8) > kFlatColours)
                    return Keep(step);
            }
            return false;
        }

    private:
        bool TakeShot()
        {
            const fs::path file = Shot(m_Shots);
            bool written = false;
            for (int cycle = 0; !written && cycle < kStepSeconds / kPressCycleSeconds; ++cycle)
            {
                Xdo("keydown F5");
                written = WaitFor(kPressCycleSeconds, [&] { return fs::exists(file); });
                Xdo("keyup F5");
                written = written || WaitFor(kPressCycleSeconds, [&] { return fs::exists(file); });
            }
            if (!written || !WaitFor(30, [&] { return !ReadScreenPicture(ReadWhole(file)).Empty(); }))
                return false;
            ++m_Shots;
            return true;
        }

        // The last picture, beside the test under the step's name.
        bool Keep(const std::string& step)
        {
            char name[96];
            snprintf(name, sizeof name, "%02d-%s.bmp", ++m_Step, step.c_str());
            std::error_code error;
            fs::copy_file(Shot(m_Shots - 1), m_Pictures / name, fs::copy_options::overwrite_existing, error);
            return !error;
        }

        fs::path Shot(int number) const
        {
            return fs::path(m_Game) / "data" / "screenshots" / ("Skarnhold_Screenshot" + std::to_string(number) + ".bmp");
        }

        std::string m_Display;
        std::string m_Game;
        pid_t       m_Pid;
        std::string m_Window;
        fs::path    m_Pictures;
        int         m_Shots = 0;
        int         m_Step = 0;
    };

    bool HaveXdotool() { return system("command -v xdotool >/dev/null 2>&1") == 0; }
    bool UnderCI() { return getenv("CI") != nullptr; }
}

TEST(MenuScriptedRun, ANewUserClicksThroughToAnOfflineRoundAndBack)
{
    VirtualDisplay display;
    if (display.Name().empty() || !HaveXdotool())
    {
        if (UnderCI())
            FAIL() << "no Xvfb or no xdotool on this CI machine";
        GTEST_SKIP() << "no Xvfb or no xdotool on this machine";
    }
    TempRoot root;
    std::string error;
    ASSERT_TRUE(LayOutGameTree(root.Path(), &error)) << error;
    const std::vector<std::string> environment = {
        "DISPLAY=" + display.Name(),
        "SDL_VIDEODRIVER=x11",
        "SKARNHOLD_LOCK=" + root.Native("skarnhold.lock"),
    };
    ProgramRun run = StartProgram({}, root.Path(), environment);
    ScriptedRun play(display.Name(), root.Path(), run.pid);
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
         play.ClickButton(kVideoButton, "video-settings") && play.WaitForLog("Opened window 28:");
    EXPECT_TRUE(ok) << "Options did not lead to the video settings";

    kill(run.pid, SIGTERM);
    const ProgramResult result = FinishProgram(run, 60);
    if (DisplayRefusedTheWindow(result))
        GTEST_SKIP() << "the virtual display refused the window:\n" << result.output;
    EXPECT_TRUE(ok) << play.Logs();
}
