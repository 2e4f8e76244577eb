// A new user's evening with the whole game, in two starts of the real program
// on the demo data tree (laid out as scripts/play lays it out, at 800 x 600
// with the low quality settings), under a virtual display, played with the
// pointer and the keys through xdotool:
//
//   1 the main menu over the demo city (its early-access notice closed);
//   2 "OFFLINE PRACTICE", the Vigilante card, Enter on the setup screen,
//     and the round's HUD with the soldier's health and the clock;
//   3 the soldier takes a pistol and rounds, shoots a target down, enters a
//     car, drives it and leaves it (tests/endtoend/EveningVehicleStep.*);
//   4 Escape opens "Menu", whose "Main Menu" goes back to the main menu;
//   5 "WORLD EDITOR" opens the editor, an entity is placed, the world saved
//     under a new name; the game is ended with `exit` in the console and
//     started again, and its editor loads the saved world with the entity
//     (steps 6 and 7 are played in that second start);
//   6 a dedicated server on 127.0.0.1 posted to the project's master
//     server, listed by the game's server finder, joined from it; the
//     player chats; a second game (the join hook's) walks there and the
//     player's game sees its soldier move; the player leaves, and the
//     server and the master log the join and the leave
//     (tests/endtoend/EveningOnlineStep.*);
//   7 `exit` typed in the console ends the game with 0.
//
// Each step waits for the game's own log lines (never a guessed sleep),
// pictures the screen with the game's screenshot key and checks the
// picture where the step shows something. The pictures go to
// "evening-run-screenshots" beside the test, named by step; when a step
// fails, the game's output and log files go there too, and the failure
// names the step. Under CI a missing display fails the run.
#include "tests/endtoend/EveningEditorStep.h"
#include "tests/endtoend/EveningHudStep.h"
#include "tests/endtoend/EveningOnlineStep.h"
#include "tests/endtoend/EveningVehicleStep.h"
#include "tests/net/MasterProcess.h"
#include "tests/support/GameTree.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScreenPicture.h"
#include "tests/support/ScriptedGame.h"
#include "tests/support/TempRoot.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    // A step's wait for the game, and the longer wait for a world start,
    // which under the sanitizers on a busy machine builds the city's
    // navigation once.
    const int kStepSeconds = 120;
    const int kWorldStartSeconds = 900;
    const int kPictureAttempts = 15;
    // The round fades in from black after its world start; at the two frames
    // a second or fewer of the sanitizer build the fade takes half a minute
    // or more, and the HUD's white shows only once it has ended.
    const int kRoundPictureAttempts = 45;
    const char kWorldStartBegun[] = "CGameEngine::[World start 1/22:";
    const char kWorldStarted[] = "CGameEngine::[World start 22/22:";
    const char kRocksGenerated[] = "Rock Generation Finished (";
    // What the world start sets up, with the memory it takes and the
    // virtual texture's size.
    const char* const kWorldSetUpLines[] = {
        "InitGPUBuildings::Setting up building system for 16 types of buildings.",
        "InitGPUFoliage::Setting up foliage system for 14 types of foliage.",
        "Virtual Texture System Texture Dimensions: ",
        "Virtual Texture System Tile Size: ",
    };
    const int kWidth = 800;
    const int kHeight = 600;
    const char kMasterPagePath[] = "/master.txt";

    // The steps this run plays (a step left out is named as such, not faked).
    const std::vector<int> kPlayedSteps = { 1, 2, 3, 4, 5, 6, 7 };

    // The main menu's entries: 64 rows of the 1920-wide design, scaled by
    // 4/3 of the screen's share, from the screen's middle down.
    const float kEntryScale = kWidth / 1920.0f * 1.333f;
    ScreenPoint Entry(int k, int row = 32)
    {
        return { kWidth / 2, kHeight / 2 + static_cast<int>((64.0f * k + row) * kEntryScale) };
    }
    const int kOfflinePractice = 0, kPlayOnline = 1, kWorldEditor = 3, kMainMenuEntries = 6;

    // GUI windows keep their size and are centred: the 1024 x 768 places
    // moved by half the difference.
    const int kDx = (1024 - kWidth) / 2, kDy = (768 - kHeight) / 2;
    const ScreenPoint kNoticeButton = { 337 + 180 - kDx, 193 + 356 - kDy };   // "OK! I Understand."
    const ScreenPoint kVigilanteCard = { 214 + 300 - kDx, 121 + 100 - kDy };
    const ScreenPoint kMainMenuButton = { 377 + 200 - kDx, 314 + 110 - kDy };  // "Main Menu" of "Menu"
    const ScreenPoint kAside = { 6, kHeight - 6 };                             // over no window

    int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }
    bool NearWhite(uint32_t p) { return Channel(p, 0) >= 200 && Channel(p, 8) >= 200 && Channel(p, 16) >= 200; }
    bool NearBlack(uint32_t p) { return Channel(p, 0) <= 40 && Channel(p, 8) <= 40 && Channel(p, 16) <= 40; }
    bool Near(uint32_t p, int r, int g, int b)
    {
        return std::abs(Channel(p, 16) - r) <= 16 && std::abs(Channel(p, 8) - g) <= 16 && std::abs(Channel(p, 0) - b) <= 16;
    }
    // The logo's and the highlighted entry's amber.
    bool Amber(uint32_t p) { return Channel(p, 16) >= 170 && Channel(p, 8) >= 100 && Channel(p, 8) <= 200 && Channel(p, 0) <= 90; }

    bool MainMenuShows(const ScreenPicture& menu)
    {
        const int logo = CountPixels(menu, 0, kHeight / 10, kWidth, kHeight / 2, Amber);
        const int captions = CountPixels(menu, Entry(0).x - 120, Entry(0, 0).y, Entry(0).x + 120, Entry(5, 64).y, NearWhite);
        const int colours = DistinctColours(menu, 8);
        std::printf("main menu: %d amber logo pixels, %d white caption pixels, %d colours\n", logo, captions, colours);
        return logo >= 1500 && captions >= 150 && colours >= 40;
    }

    // Pixels of the rectangle that changed by more than a little between two pictures.
    int ChangedIn(const ScreenPicture& a, const ScreenPicture& b, int x0, int y0, int x1, int y1)
    {
        if (a.Empty() || b.Empty() || a.width != b.width || a.height != b.height)
            return 0;
        int changed = 0;
        for (int y = y0; y < y1 && y < a.height; ++y)
            for (int x = x0; x < x1 && x < a.width; ++x)
                changed += ColourDifference(a.At(x, y), b.At(x, y)) > 60 ? 1 : 0;
        return changed;
    }
    int ChangedWhole(const ScreenPicture& a, const ScreenPicture& b) { return ChangedIn(a, b, 0, 0, a.width, a.height); }

    uint16_t FreePort()
    {
        const int probe = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        uint16_t port = 0;
        if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        close(probe);
        return port;
    }

    // The tree's own settings: 800 x 600 in a window, every quality at its lowest.
    void SetLowSettings(const std::string& game)
    {
        std::ofstream(fs::path(game) / "Config.cfg", std::ios::app)
            << "\ngv_screenwidth " << kWidth << "\ngv_screenheight " << kHeight << "\n";
        const fs::path settings = fs::path(game) / "Settings.xml";
        std::string text = ReadWhole(settings);
        text = std::regex_replace(text, std::regex("ResolutionWidth=\"[0-9]+\""), "ResolutionWidth=\"800\"");
        text = std::regex_replace(text, std::regex("ResolutionHeight=\"[0-9]+\""), "ResolutionHeight=\"600\"");
        text = std::regex_replace(text, std::regex("([A-Za-z]+Quality)=\"[0-9]+\""), "$1=\"0\"");
        std::ofstream(settings, std::ios::binary) << text;
    }


    struct COnlineServices;

    // The player's evening: the steps in order, each a function that
    // answers what went wrong ("" when the step held).
    class CEvening
    {
    public:
        CEvening(const std::string& game, CScriptedGame& play, COnlineServices& services,
                 std::function<ProgramRun()> start)
            : m_Game(game), m_Play(play), m_Services(services), m_Start(std::move(start))
        {
        }

        // `menus` and `notices` count the main menu's and its notice's lines
        // of the starts before this one.
        std::string MainMenu(int menus = 0, int notices = 0)
        {
            if (!m_Play.FindWindow())
                return "the game's window never showed";
            if (!m_Play.WaitForLog("Finished entering Main Menu...", menus + 1) ||
                !m_Play.WaitForLog("Opened window 86:", notices + 1))
                return "the main menu and its notice did not come up";
            if (!m_Play.PictureShowing("main-menu-and-notice"))
                return "the main menu was not pictured";
            const ScreenPicture notice = m_Play.LastPicture();
            if (!m_Play.ClickButton(kNoticeButton, "notice-button"))
                return "the notice's button was not pictured";
            // Once the notice has closed and the screen has faded in: the
            // logo's amber across the upper half, the entries' captions
            // (under the notice before) and the city drawn behind.
            if (!m_Play.PictureUntil("main-menu", MainMenuShows, kPictureAttempts))
                return "the main menu's logo, entries or city did not show at their pixels";
            if (ChangedWhole(m_Play.LastPicture(), notice) < 1000)
                return "closing the notice changed nothing on the screen";
            return "";
        }

        std::string OfflineRound()
        {
            if (!ChooseEntry(kOfflinePractice, "Opened window 34:") || !m_Play.Picture("offline-practice"))
                return "\"OFFLINE PRACTICE\" did not open its window";
            if (!m_Play.HoldUntilLog(kVigilanteCard, "Starting Offline Practice Scenario 0..."))
                return "the Vigilante card did not start its round";
            if (!m_Play.WaitForLog("Finished starting offline practice...") ||
                !m_Play.WaitForLog(kWorldStarted, 1, kWorldStartSeconds) || !m_Play.PictureShowing("setup-screen"))
                return "the setup screen did not show";
            for (const char* line : kWorldSetUpLines)
                if (m_Play.Count(line) == 0)
                    return std::string("the world start did not log \"") + line + "\"";
            if (!m_Play.HoldKeyUntilLog("Return", "Team selected"))
                return "Enter on the setup screen did not start the round";
            // The HUD: the soldier's status text at the lower left (white
            // over its dark copy), the clock at the top centre, and a help
            // card (its steel-blue title bar over its white drawing and
            // captions; the card's thin amber rule does not survive the low
            // texture quality) at the top right.
            int status = 0, clock = 0, card = 0;
            const bool shown = m_Play.PictureUntil("round-hud", [&](const ScreenPicture& round) {
                status = std::min(CountPixels(round, 8, kHeight - 140, 260, kHeight, NearWhite),
                                  CountPixels(round, 8, kHeight - 140, 260, kHeight, NearBlack));
                clock = std::min(CountPixels(round, kWidth / 2 - 120, 8, kWidth / 2 + 120, 45, NearWhite),
                                 CountPixels(round, kWidth / 2 - 120, 8, kWidth / 2 + 120, 45, NearBlack));
                const int left = kWidth - kWidth * 300 / 1920 - 16, bottom = 16 + kWidth * 300 / 1920;
                card = std::min(CountPixels(round, left, 16, kWidth - 16, bottom, [](uint32_t p) { return Near(p, 52, 84, 130); }),
                                CountPixels(round, left, 16, kWidth - 16, bottom, NearWhite));
                std::printf("round: status text %d, clock %d, help card %d\n", status, clock, card);
                return status >= 40 && clock >= 30 && card >= 60;
            }, kRoundPictureAttempts);
            if (!shown && (status < 40 || clock < 30))
                return "the HUD showed no soldier's health or no clock at their pixels";
            if (!shown)
                return "the HUD showed no help card at the top right";
            return "";
        }

        std::string Vehicle() { return PlayVehicleStep(m_Play, kWidth, kHeight); }

        std::string BackToMainMenu()
        {
            if (!m_Play.HoldKeyUntilLog("Escape", "Opened window 6:") || !m_Play.Picture("in-game-menu"))
                return "Escape did not open \"Menu\"";
            const int before = m_Play.Count("Finished entering Main Menu...");
            if (!m_Play.ClickButton(kMainMenuButton, "main-menu-button"))
                return "\"Main Menu\" was not pictured";
            if (!m_Play.WaitForLog("Finished entering Main Menu...", before + 1))
                return "\"Main Menu\" did not return to the main menu";
            return m_Play.PictureUntil("main-menu-again", MainMenuShows, kPictureAttempts) ? ""
                                                                                         : "the main menu did not show again";
        }

        std::string Editor()
        {
            const std::string entered = "Finished Entering World Editor...";
            const EditorStepSettings settings = {
                kWidth, kHeight, kWorldStartSeconds, kPictureAttempts, kRoundPictureAttempts,
                fs::current_path() / "evening-run-screenshots", kWorldStartBegun, kWorldStarted, MainMenuShows,
                [&] { return ChooseEntry(kWorldEditor, entered, kStepSeconds, m_Play.Count(entered) + 1); },
                [&] { return Restart(); } };
            return PlayEditorStep(m_Play, m_Game, settings);
        }

        // `exit` in the console, then the program started again on the
        // same tree and display, up to its main menu with its world started.
        std::string Restart()
        {
            int exitCode = -1;
            const std::string ended = ConsoleExit(&exitCode);
            if (!ended.empty())
                return "ending the game to restart it: " + ended;
            const int menus = m_Play.Count("Finished entering Main Menu..."), notices = m_Play.Count("Opened window 86:");
            m_Play.Restart(m_Start());
            const std::string menu = MainMenu(menus, notices);
            if (!menu.empty())
                return "the restarted game: " + menu;
            const bool settled = WaitFor(kWorldStartSeconds, [&] {
                return m_Play.Ended() || m_Play.Count(kWorldStartBegun) == m_Play.Count(kWorldStarted);
            });
            return settled && !m_Play.Ended() ? "" : "the restarted game's world start did not end";
        }

        std::string Online();

        std::string ConsoleExit(int* exitCode)
        {
            m_Play.MoveTo({ kWidth / 2, kHeight / 2 });
            const bool before = m_Play.Picture("before-console");
            m_Play.Xdo("key grave");
            if (!before || !m_Play.Picture("console"))
                return "the console was not pictured";
            // The console's pane over the top of the screen.
            if (ChangedIn(m_Play.LastPicture(), m_Play.PictureBefore(), 0, 0, kWidth, kHeight / 3) < kWidth * 10)
                return "the console key did not show the console";
            // The rock generator, typed as a player types it, before `exit`.
            const int rocks = m_Play.Count(kRocksGenerated);
            m_Play.TypeText("rocktool");
            m_Play.Xdo("key Return");
            if (!m_Play.WaitForLog(kRocksGenerated, rocks + 1, 120))
                return "`rocktool` in the console generated no rock";
            const std::string logs = m_Play.Logs();
            const int cubes = std::atoi(logs.c_str() + logs.rfind(kRocksGenerated) + std::strlen(kRocksGenerated));
            std::printf("rocktool: %d renderable cubes\n", cubes);
            if (cubes <= 0)
                return "`rocktool` generated a rock of no cubes";
            m_Play.TypeText("exit");
            m_Play.Xdo("key Return");
            if (!WaitFor(120, [&] { return m_Play.Ended(); }))
                return "`exit` in the console did not end the game";
            *exitCode = m_Play.Finish(10).exitCode;
            return *exitCode == 0 ? "" : "the game ended with " + std::to_string(*exitCode) + ", not 0";
        }

    private:
        // A main-menu entry chosen with the keys: Up or Down until a
        // picture shows the entry lit (its amber), then Enter. (Under the
        // virtual display the game's pointer follows xdotool's moves only
        // with a press, and a click on an entry would be held on into the
        // window the entry opens, whose cards and buttons lie under the
        // entries at 800 x 600.)
        bool ChooseEntry(int entry, const std::string& text, int seconds = kStepSeconds, int times = 1)
        {
            // A click aside first: the game's pointer stays where the last
            // press left it (over an entry, it lights that entry every frame).
            if (!m_Play.ClickButton(kAside, "pointer-aside"))
                return false;
            // A tap that falls between two of the GUI's refreshes is lost:
            // twice the pictures of other waits. A tap not yet taken when
            // the next picture is made would move the light on after it is
            // seen at the entry (onto "Exit", past "Offline Practice"), so
            // the next tap waits until the light has left where the last
            // one found it, or for three pictures (a lost tap), and the
            // entry must show lit in two pictures running.
            int tappedAt = -1, unchanged = 0, seenAtEntry = 0;
            for (int attempt = 0; attempt < 2 * kPictureAttempts; ++attempt)
            {
                if (!m_Play.Picture("entry-" + std::to_string(entry)))
                    return false;
                const int lit = LitEntry(m_Play.LastPicture());
                seenAtEntry = lit == entry ? seenAtEntry + 1 : 0;
                if (seenAtEntry >= 2)
                    return m_Play.TapKeyUntilLog("Return", text, times, seconds);
                unchanged = lit == tappedAt ? unchanged + 1 : 0;
                if (lit < 0 || lit == entry || (lit == tappedAt && unchanged < 3))
                    continue;
                m_Play.Xdo(lit > entry ? "key Up" : "key Down");
                tappedAt = lit;
                unchanged = 0;
            }
            return false;
        }

        static int LitEntry(const ScreenPicture& menu)
        {
            for (int entry = 0; entry < kMainMenuEntries; ++entry)
                if (CountPixels(menu, Entry(entry).x - 140, Entry(entry, 4).y, Entry(entry).x + 140, Entry(entry, 60).y,
                                Amber) >= 300)
                    return entry;
            return -1;
        }

        std::string                    m_Game;
        CScriptedGame&                 m_Play;
        COnlineServices&               m_Services;
        std::function<ProgramRun()>    m_Start;
    };

    // The master server and the page that names it, up before the game
    // starts (the game reads "Online.xml" once).
    struct COnlineServices
    {
        COnlineServices() : m_MasterPort(FreePort()), m_Master(m_MasterPort, {})
        {
            m_Page.SetPage(kMasterPagePath, 200, "127.0.0.1\n");
        }
        std::string OnlineFile() const
        {
            return "<Online ServerAddress=\"127.0.0.1\" LanTarget=\"127.0.0.1\" MasterPage=\"" +
                   m_Page.Url(kMasterPagePath) + "\" MasterPort=\"" + std::to_string(m_MasterPort) + "\"/>\n";
        }
        uint16_t         m_MasterPort;
        CMasterProcess   m_Master;
        CLocalHttpServer m_Page;
    };

    std::string CEvening::Online()
    {
        CEveningOnlineStep online(m_Game, m_Play, m_Services.m_Master, FreePort(), kWidth, kHeight);
        return online.Play([&] { return ChooseEntry(kPlayOnline, "Server Finder]"); }, kMainMenuButton, MainMenuShows);
    }
}
TEST(EveningRun, ANewUserPlaysTheSevenStepsOfAnEvening)
{
    VirtualDisplay display;
    const std::string missing = MissingForScriptedRun(display.Name());
    if (!missing.empty() && UnderCI())
        FAIL() << missing << " on this CI machine";
    if (!missing.empty())
        GTEST_SKIP() << missing << " on this machine";
    TempRoot root;
    std::string error;
    ASSERT_TRUE(LayOutGameTree(root.Path(), &error)) << error;
    SetLowSettings(root.Path());
    ASSERT_EQ(PlaceVehicleStepProps(root.Path()), "");
    COnlineServices services;
    ASSERT_TRUE(services.m_Page.Started());
    root.WriteFile("Online.xml", services.OnlineFile());
    const std::vector<std::string> environment =
        WithOnlineWatch(ScriptedGameEnvironment(display.Name(), root.Native("skarnhold.lock")));
    const auto started = std::chrono::steady_clock::now();
    const auto start = [&] { return StartProgram({}, root.Path(), environment); };
    CScriptedGame play(display.Name(), root.Path(), start(), fs::current_path() / "evening-run-screenshots", kStepSeconds);
    CEvening evening(root.Path(), play, services, start);
    int exitCode = -1;
    std::string bought;
    const std::vector<std::pair<std::string, std::function<std::string()>>> steps = {
        { "1 main menu", [&] { return evening.MainMenu(); } },
        { "2 offline round and HUD", [&] { return evening.OfflineRound(); } },
        // The shop sells at the headquarters, where the round puts the
        // soldier; the weapon bought there is dropped before the car step.
        { "2 shop", [&] { return PlayShopStep(play, kWidth, kHeight, &bought); } },
        // The HUD's checks come after the car step, which walks the soldier
        // along his line from where the round put him.
        { "3 car and shot", [&] { return evening.Vehicle(); } },
        { "2 HUD and strategy view", [&] { return PlayHudAndStrategyStep(play, kWidth, kHeight, bought); } },
        { "4 back to the main menu", [&] { return evening.BackToMainMenu(); } },
        { "5 world editor", [&] { return evening.Editor(); } },
        { "6 online match", [&] { return evening.Online(); } },
        { "7 console exit", [&] { return evening.ConsoleExit(&exitCode); } },
    };
    std::string played;
    for (const int number : kPlayedSteps)
        played += " " + std::to_string(number);
    std::printf("the evening plays steps%s of %zu\n", played.c_str(), steps.size());
    std::string failed;
    for (const auto& [name, step] : steps)
    {
        if (std::find(kPlayedSteps.begin(), kPlayedSteps.end(), std::stoi(name)) == kPlayedSteps.end())
        {
            std::printf("step %s: left out of this run\n", name.c_str());
            continue;
        }
        const auto begun = std::chrono::steady_clock::now();
        const std::string problem = step();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - begun);
        std::printf("step %s: %s (%lld s)\n", name.c_str(), problem.empty() ? "held" : problem.c_str(),
                    static_cast<long long>(seconds.count()));
        EXPECT_EQ(problem, "") << "step " << name << " failed";
        if (!problem.empty() && failed.empty())
            failed = name;
        if (play.Ended() && name != steps.back().first)
        {
            ADD_FAILURE() << "the game ended during step " << name;
            break;
        }
    }
    const auto minutes = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    std::printf("the evening took %lld s\n", static_cast<long long>(minutes.count()));
    if (!failed.empty())
        play.KeepLogs();
    const ProgramResult result = play.Finish(60);
    if (DisplayRefusedTheWindow(result))
    {
        if (UnderCI())
            FAIL() << "the virtual display refused the window:\n" << result.output;
        GTEST_SKIP() << "the virtual display refused the window:\n" << result.output;
    }
    EXPECT_TRUE(failed.empty()) << "the evening failed first at step " << failed;
}
