#include "tests/endtoend/EveningOnlineStep.h"

#include "net/TestJoinHook.h"
#include "tests/support/GameTree.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScreenPicture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace
{
    const int kStepSeconds = 120;
    // A world start under the sanitizers on a busy machine: the second
    // game starts its offline world before it joins.
    const int kWorldStartSeconds = 900;
    const int kFinderPictures = 3;
    const int kFinderRefreshes = 5;
    const int kChatAttempts = 3;
    const int kLeavePictures = 15;
    const int kChatSeconds = 30;
    const char kChatText[] = "hello all";
    const char kJoined[] = "has joined the server.";
    const char kWorldStarted[] = "CGameEngine::[World start 22/22:";
    // The second game walks its soldier again and again once in the world,
    // so that the player sees it move whenever he first sees it.
    const char kOtherWalks[] = "walk;walk;walk;walk;walk;walk;walk;walk";
    const int  kOtherSeconds = 600;

    // The "Server Finder" window (576 x 454, centred) and its places.
    const int kFinderWidth = 576, kFinderHeight = 454;
    const int kJoinButtonX = 10 + 94, kJoinButtonY = 25 + 10;       // "Join Selected Server"
    const int kUpdateButtonX = 193 + 94, kUpdateButtonY = 25 + 10;  // "Update Server List"
    const int kTableLeft = 10, kTableTop = 95, kTableRight = 550, kTableBottom = 445;
    const int kRowClickX = 208;
    // The chat window at the top right (its lines, newest at the bottom).
    const int kChatLeft = 320, kChatTop = 16, kChatBottom = 110;
    // The soldier's status text at the lower left, and the pictures taken
    // while the joined world fades in.
    const int kStatusLeft = 8, kStatusRight = 260, kStatusHeight = 140;
    const int kFadePictures = 45;

    int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }
    int Red(uint32_t p) { return Channel(p, 16); }
    int Green(uint32_t p) { return Channel(p, 8); }
    int Blue(uint32_t p) { return Channel(p, 0); }
    // The selected row's blue-green over the table's grey.
    bool RowColour(uint32_t p)
    {
        return Green(p) - Red(p) >= 20 && std::abs(Green(p) - Blue(p)) <= 12 && Green(p) >= 100 && Green(p) <= 210;
    }
    bool White(uint32_t p) { return Red(p) >= 200 && Green(p) >= 200 && Blue(p) >= 200; }
    bool PingGreen(uint32_t p) { return Green(p) >= 180 && Red(p) <= 90 && Blue(p) <= 90; }

    int Occurrences(const std::string& text, const std::string& what)
    {
        int count = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++count;
        return count;
    }

    // The table's lines where the row colour spans most of a row: the
    // selected row's box, top and bottom (-1 when none shows).
    struct RowBox
    {
        int top = -1, bottom = -1;
        int Middle() const { return (top + bottom) / 2; }
    };
    RowBox FindRowBox(const ScreenPicture& picture, int left, int top, int right, int bottom)
    {
        RowBox box;
        for (int y = top; y < bottom && y < picture.height; ++y)
        {
            if (CountPixels(picture, left, y, right, y + 1, RowColour) < (right - left) / 2)
                continue;
            box.top = box.top < 0 ? y : box.top;
            box.bottom = y;
        }
        return box;
    }

    // A copy of the player's tree without his logs and pictures.
    bool CopyTree(const std::string& from, const fs::path& to)
    {
        std::error_code failed, ignored;
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::skip_symlinks, failed);
        fs::remove_all(to / "data" / "LogFiles", ignored);
        fs::remove_all(to / "data" / "screenshots", ignored);
        return !failed;
    }
}

std::vector<std::string> WithOnlineWatch(std::vector<std::string> environment)
{
    environment.push_back(std::string(kTestWatchVariable) + "=1");
    return environment;
}

CEveningOnlineStep::CEveningOnlineStep(const std::string& game, CScriptedGame& play, CMasterProcess& master,
                                       uint16_t serverPort, int width, int height)
    : m_Game(game), m_Play(play), m_Master(master), m_Port(serverPort), m_Width(width), m_Height(height)
{
    m_Drainer = std::thread([this] {
        for (bool stop = false; !stop; std::this_thread::sleep_for(std::chrono::milliseconds(100)))
            Locked([&] {
                stop = m_Stop;
                if (m_Server)
                    m_Server->Ended();
                if (m_Other)
                    m_Other->Ended();
                m_Master.Drain();
            });
    });
}

CEveningOnlineStep::~CEveningOnlineStep()
{
    Locked([&] { m_Stop = true; });
    m_Drainer.join();
    for (CScriptedGame* run : { m_Other.get(), m_Server.get() })
        if (run)
        {
            run->Terminate();
            run->Finish(30);
        }
}

void CEveningOnlineStep::Locked(const std::function<void()>& action)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    action();
}

bool CEveningOnlineStep::WaitWhileDraining(int seconds, const std::function<bool()>& ready)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!ready())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        m_Play.Ended();   // drains the player's output
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

bool CEveningOnlineStep::WaitForMaster(const std::string& text, int seconds)
{
    bool logged = false;
    return WaitWhileDraining(seconds, [&] {
        Locked([&] { logged = m_Master.Logged(text); });
        return logged;
    });
}

std::string CEveningOnlineStep::ServerLog()
{
    return ReadWhole(fs::path(m_ServerRoot.Path()) / "GameServerLog.txt");
}

std::string CEveningOnlineStep::Play(const std::function<bool()>& openFinder, ScreenPoint mainMenuButton,
                                     const std::function<bool(const ScreenPicture&)>& mainMenuShows)
{
    std::string problem = StartServer();
    if (problem.empty() && !openFinder())
        problem = "\"PLAY ONLINE\" did not open the server finder";
    if (problem.empty())
        problem = ChooseListedRow();
    if (problem.empty())
        problem = JoinAndEnter();
    if (problem.empty())
        problem = Chat();
    if (problem.empty())
        problem = SeeTheOtherMove();
    if (problem.empty())
        problem = Leave(mainMenuButton, mainMenuShows);
    if (!problem.empty())
        Locked([&] {
            for (CScriptedGame* run : { m_Server.get(), m_Other.get() })
                if (run)
                    run->KeepLogs();
            std::error_code ignored;
            fs::copy_file(fs::path(m_ServerRoot.Path()) / "GameServerLog.txt",
                          fs::current_path() / "evening-run-server" / "GameServerLog.txt",
                          fs::copy_options::overwrite_existing, ignored);
        });
    return problem;
}

std::string CEveningOnlineStep::StartServer()
{
    if (!WaitForMaster("Master server listening on 127.0.0.1:", 30))
        return "the master server did not start";
    if (!CopyTree(m_Game, m_ServerRoot.Path()))
        return "the server's copy of the game tree was not made";
    Locked([&] {
        m_Server = std::make_unique<CScriptedGame>("", m_ServerRoot.Path(),
                                                   StartProgram({ "dedicated", std::to_string(m_Port) }, m_ServerRoot.Path(), {}),
                                                   fs::current_path() / "evening-run-server", kStepSeconds);
    });
    const std::string posted = "Server 127.0.0.1:" + std::to_string(m_Port) + " posted (";
    if (!WaitForMaster(posted, kWorldStartSeconds))
        return "the dedicated server was not posted to the master server";
    return "";
}

// The server's row at the finder's pixels: the selected row's box across the
// table with white texts in it and the green ping; "Update Server List"
// between tries, since the list comes from the master server a moment later.
std::string CEveningOnlineStep::ChooseListedRow()
{
    const int fx = (m_Width - kFinderWidth) / 2, fy = (m_Height - kFinderHeight) / 2;
    RowBox box;
    bool listed = false;
    for (int refresh = 0; refresh < kFinderRefreshes && !listed; ++refresh)
    {
        listed = m_Play.PictureUntil("server-finder", [&](const ScreenPicture& finder) {
            box = FindRowBox(finder, fx + kTableLeft, fy + kTableTop, fx + kTableRight, fy + kTableBottom);
            const int height = box.bottom - box.top + 1;
            const int y0 = box.top, y1 = box.bottom + 1;
            const int texts = box.top < 0 ? 0 : CountPixels(finder, fx + kTableLeft, y0, fx + kTableRight, y1, White);
            const int ping = box.top < 0 ? 0 : CountPixels(finder, fx + kTableLeft, y0, fx + kTableRight, y1, PingGreen);
            std::printf("server finder: row box %d..%d, %d white text pixels, %d ping pixels\n", box.top, box.bottom,
                        texts, ping);
            return box.top >= 0 && height >= 12 && height <= 26 && texts >= 40 && ping >= 3;
        }, kFinderPictures);
        if (!listed && !m_Play.ClickButton({ fx + kUpdateButtonX, fy + kUpdateButtonY }, "update-server-list"))
            return "\"Update Server List\" was not pictured";
    }
    if (!listed)
        return "the server finder did not list the server's row at its pixels";
    if (!m_Play.ClickButton({ fx + kRowClickX, box.Middle() - 2 }, "finder-row"))
        return "the click on the server's row was not pictured";
    return "";
}

std::string CEveningOnlineStep::JoinAndEnter()
{
    const int fx = (m_Width - kFinderWidth) / 2, fy = (m_Height - kFinderHeight) / 2;
    const int joins = Occurrences(ServerLog(), kJoined);
    const int maps = m_Play.Count("Finished starting MULTIPLAYER game..."), worlds = m_Play.Count(kWorldStarted);
    if (!m_Play.ClickButton({ fx + kJoinButtonX, fy + kJoinButtonY }, "join-selected-server"))
        return "\"Join Selected Server\" was not pictured";
    std::string log;
    if (!WaitWhileDraining(kStepSeconds, [&] { log = ServerLog(); return Occurrences(log, kJoined) > joins; }))
        return "\"Join Selected Server\" did not join: the server logged no join";
    const size_t named = log.rfind("Client '");
    const size_t end = named == std::string::npos ? named : log.find("' is using", named);
    m_PlayerName = end == std::string::npos ? "" : log.substr(named + 8, end - named - 8);
    if (m_PlayerName.empty())
        return "the server's join named no player";
    std::printf("the server calls the player '%s'\n", m_PlayerName.c_str());
    // The second game starts now, so that its world loads while the player
    // takes his seat.
    StartOtherGame();
    // The map's world starts at the next frame, after the start line.
    if (!m_Play.WaitForLog("Finished starting MULTIPLAYER game...", maps + 1) ||
        !m_Play.WaitForLog(kWorldStarted, worlds + 1, kWorldStartSeconds) || !m_Play.PictureShowing("online-setup-screen"))
        return "the setup screen did not show after the join";
    if (!m_Play.HoldKeyUntilLog("Return", "Team selected"))
        return "Play (Enter) on the setup screen did nothing";
    if (!m_Play.WaitForLog("Test join: in the world as entity"))
        return "Play did not put the player in the world";
    if (!m_Play.PictureShowing("online-world"))
        return "the joined world was not pictured";
    const std::string players = "Server 127.0.0.1:" + std::to_string(m_Port) + " has 1 players (was 0)";
    if (!WaitForMaster(players, kStepSeconds))
        return "the master server did not log the player's join";
    return "";
}

void CEveningOnlineStep::StartOtherGame()
{
    if (!CopyTree(m_Game, m_OtherRoot.Path()) || m_OtherDisplay.Name().empty())
        return;   // the wait for the other's soldier says what is missing
    std::vector<std::string> environment =
        ScriptedGameEnvironment(m_OtherDisplay.Name(), m_OtherRoot.Native("skarnhold.lock"));
    environment.push_back(std::string(kTestJoinVariable) + "=127.0.0.1:" + std::to_string(m_Port) + " " +
                          std::to_string(kOtherSeconds));
    environment.push_back(std::string(kTestWalkVariable) + "=1");
    environment.push_back(std::string(kTestRequestsVariable) + "=" + kOtherWalks);
    Locked([&] {
        m_Other = std::make_unique<CScriptedGame>(m_OtherDisplay.Name(), m_OtherRoot.Path(),
                                                  StartProgram({}, m_OtherRoot.Path(), environment),
                                                  fs::current_path() / "evening-run-other", kStepSeconds);
    });
}

// The chat key, the line typed and Enter; the server logs the line under the
// player's name, and the chat window shows it. A tap of the key that falls
// between two keyboard reads is lost, so the line is tried again.
std::string CEveningOnlineStep::Chat()
{
    const std::string line = "<" + m_PlayerName + "> " + kChatText;
    // The joined world fades in from black, at a few frames a second for
    // half a minute or more; the chat's white shows only once it has ended,
    // when the soldier's status text at the lower left is white.
    int status = 0;
    const bool faded = m_Play.PictureUntil("before-chat", [&](const ScreenPicture& world) {
        status = CountPixels(world, kStatusLeft, m_Height - kStatusHeight, kStatusRight, m_Height, White);
        std::printf("before the chat: %d white status text pixels\n", status);
        return status >= 40;
    }, kFadePictures);
    if (!faded)
        return "the joined world did not fade in: no white status text at the lower left";
    const ScreenPicture before = m_Play.LastPicture();
    if (before.width != m_Width || before.height != m_Height)
        return "the world before the chat was pictured at another size";
    bool said = false;
    for (int attempt = 0; attempt < kChatAttempts && !said; ++attempt)
    {
        m_Play.Xdo("key y");
        if (!m_Play.Picture("chat-line-open"))
            return "the open chat line was not pictured";
        m_Play.TypeText(kChatText);
        m_Play.Xdo("key Return");
        said = WaitWhileDraining(kChatSeconds, [&] { return ServerLog().find(line) != std::string::npos; });
    }
    if (!said)
        return "the player's chat line did not reach the server";
    int changed = 0;
    const bool shown = m_Play.PictureUntil("chat", [&](const ScreenPicture& chat) {
        changed = 0;
        if (chat.width != before.width || chat.height != before.height)
            return false;
        for (int y = kChatTop; y < kChatBottom && y < chat.height; ++y)
            for (int x = m_Width - kChatLeft; x < m_Width; ++x)
                changed += White(chat.At(x, y)) && !White(before.At(x, y));
        std::printf("chat: %d new white pixels in the chat window\n", changed);
        return changed >= 40;
    }, 5);
    return shown ? "" : "the chat window did not show the line";
}

std::string CEveningOnlineStep::SeeTheOtherMove()
{
    if (m_OtherDisplay.Name().empty())
        return "the second game's display did not come up";
    bool otherEnded = false;
    const std::regex moved("Test join: entity [0-9]+ moved ");
    const bool seen = WaitWhileDraining(kWorldStartSeconds, [&] {
        Locked([&] { otherEnded = m_Other == nullptr || m_Other->Ended(); });
        return otherEnded || std::regex_search(m_Play.Logs(), moved);
    });
    if (!seen || otherEnded)
        return "the second game did not stay joined (or never joined)";
    return m_Play.Picture("other-soldier-moved") ? "" : "the other soldier's move was not pictured";
}

// Escape gives up the soldier, and again opens "Menu", whose "Main Menu"
// leaves the server for the main menu.
std::string CEveningOnlineStep::Leave(ScreenPoint mainMenuButton,
                                      const std::function<bool(const ScreenPicture&)>& mainMenuShows)
{
    const int menus = m_Play.Count("Opened window 6:"), mainMenus = m_Play.Count("Finished entering Main Menu...");
    if (!m_Play.HoldKeyUntilLog("Escape", "Opened window 6:", menus + 1) || !m_Play.Picture("online-menu"))
        return "Escape did not open \"Menu\" in the joined world";
    if (!m_Play.ClickButton(mainMenuButton, "leave-button"))
        return "\"Main Menu\" was not pictured";
    if (!m_Play.WaitForLog("Finished entering Main Menu...", mainMenus + 1) ||
        !m_Play.PictureUntil("main-menu-after-leaving", mainMenuShows, kLeavePictures))
        return "\"Main Menu\" did not take the player back to the main menu";
    const std::string left = m_PlayerName + " has disconnected";
    if (!WaitWhileDraining(kStepSeconds, [&] { return ServerLog().find(left) != std::string::npos; }))
        return "the server did not log the player's leave";
    const std::string players = "Server 127.0.0.1:" + std::to_string(m_Port) + " has 1 players (was 2)";
    if (!WaitForMaster(players, kStepSeconds))
        return "the master server did not log the player's leave";
    return "";
}
