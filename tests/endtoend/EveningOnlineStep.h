// tests/endtoend/EveningOnlineStep.h
//
// The evening's online match, played as a new user plays it from the main
// menu: a dedicated server on 127.0.0.1 posted to the project's master
// server; the game's server finder lists it (its row checked at the
// finder's pixels); a click on the row and "Join Selected Server" join it
// (the server logs the join); Enter on the setup screen puts the player in
// the world; he chats (the server logs the line, the chat window shows
// it); a second game, joined through the join hook on a display of its
// own, walks its soldier, and the player's game sees that soldier move; the
// player leaves through "Menu" and "Main Menu", and the server and the
// master log the leave. The player's game runs with the join hook's watch
// (WithOnlineWatch), which logs the other players' soldiers that move.
#pragma once

#include "tests/net/MasterProcess.h"
#include "tests/support/ScriptedGame.h"
#include "tests/support/TempRoot.h"
#include "tests/support/VirtualDisplay.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The player's environment with the join hook's watch on.
std::vector<std::string> WithOnlineWatch(std::vector<std::string> environment);

class CEveningOnlineStep
{
public:
    // `game` is the player's data root; the server and the second game play
    // in copies of it (the join compares the description files, and the
    // copies find the city's navigation built).
    // The server listens on `serverPort`; the screen is width x height.
    CEveningOnlineStep(const std::string& game, CScriptedGame& play, CMasterProcess& master, uint16_t serverPort,
                       int width, int height);
    ~CEveningOnlineStep();
    CEveningOnlineStep(const CEveningOnlineStep&) = delete;
    CEveningOnlineStep& operator=(const CEveningOnlineStep&) = delete;

    // "" when the step held, else what went wrong. `openFinder` chooses
    // "PLAY ONLINE" on the main menu until the finder opens; `mainMenuButton`
    // is "Main Menu" in the in-game "Menu"; `mainMenuShows` tells a picture
    // of the main menu.
    std::string Play(const std::function<bool()>& openFinder, ScreenPoint mainMenuButton,
                     const std::function<bool(const ScreenPicture&)>& mainMenuShows);

private:
    std::string StartServer();
    std::string ChooseListedRow();
    std::string JoinAndEnter();
    std::string Chat();
    std::string SeeTheOtherMove();
    std::string Leave(ScreenPoint mainMenuButton, const std::function<bool(const ScreenPicture&)>& mainMenuShows);

    void        StartOtherGame();
    std::string ServerLog();
    // Waits while the other programs' output is drained; false after `seconds`.
    bool WaitWhileDraining(int seconds, const std::function<bool()>& ready);
    void Locked(const std::function<void()>& action);
    bool WaitForMaster(const std::string& text, int seconds);

    std::string                    m_Game;
    CScriptedGame&                 m_Play;
    CMasterProcess&                m_Master;
    uint16_t                       m_Port;
    int                            m_Width, m_Height;
    std::string                    m_PlayerName;
    TempRoot                       m_ServerRoot;
    TempRoot                       m_OtherRoot;
    VirtualDisplay                 m_OtherDisplay;
    std::unique_ptr<CScriptedGame> m_Server;
    std::unique_ptr<CScriptedGame> m_Other;
    // The server's, the second game's and the master's output is read on a
    // thread of its own, so that none of them blocks on a full pipe while
    // the test waits on the player's game.
    std::mutex  m_Lock;
    bool        m_Stop = false;
    std::thread m_Drainer;
};
