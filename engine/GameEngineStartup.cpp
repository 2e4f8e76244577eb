/*
 * Brings the engine up in a fixed order. Logging is switched on, the log is named and its banner
 * written before anything else runs, so later steps can log. A window that cannot be created ends
 * the process.
 */
#include "engine/GameEngine.h"
#include "engine/CallJournal.h"
#include "engine/KeyBindings.h"
#include "engine/LogFile.h"

#include <cstdlib>

void CGameEngine::Initialize()
{
    RecordCall("CGameEngine::Initialize");
    m_LoggingOn = true;
    CreateLogFileName();
    WriteLogBanner();
    m_Console.ExecuteConfigFile("Config.cfg");
    // From here on, LogLineWanted also obeys gv_use_logfile.
    g_ConfigExecuted = true;
    LoadControls();
    if (!CreateGameWindow(800, 600))
    {
        ReportError("Unable to create the game window");
        exit(kExitFatal);
    }
    m_DirectInput.Initialize();
    m_XAudio.Initialize();
    EnterGame();
    m_XAudio.StartLoopingCues();
    m_XAudio.Update();
}

void CGameEngine::EnterGame()
{
    RecordCall("CGameEngine::EnterGame");
    SetEngineState(1);
    if (m_pTimer)
        m_pTimer->Reset();
    SetResolution();
}

void CGameEngine::SetResolution()
{
    RecordCall("CGameEngine::SetResolution");
}
