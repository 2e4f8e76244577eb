#include "engine/GameEngine.h"
#include "engine/CallJournal.h"
#include "net/NetStatsHistory.h"
#include "platform/system/MessageBox.h"

#include <cstdarg>

// The object is static, so every member not set here starts at zero.
CGameEngine::CGameEngine()
    : m_pSprite(nullptr), m_MenuSelection(-1), m_LoggingOn(false), m_pTimer(nullptr), m_EngineState(-99),
      m_RenderGroupCount(0), m_Clock1(0.0f), m_Clock2(0.0f)
{
    RecordCall("CGameEngine::CGameEngine");
    ResetNetStatsHistory(&m_NetStatsHistory);
    m_pTimer = CreateWin32Timer();
}

// Releases only the engine's own memory: everything that reaches other global
// objects was released by Shutdown() while they were alive.
CGameEngine::~CGameEngine()
{
    delete m_pTimer;
    m_pTimer = nullptr;
}

void CGameEngine::Shutdown()
{
    RecordCall("CGameEngine::Shutdown");
    m_DirectInput.Release();
}

void CGameEngine::SetEngineState(int state)
{
    m_EngineState = state;
    WriteLogLine("CGameEngine::[Engine state changed to '%d']", state);
}

void CGameEngine::ReportError(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    m_Console.Printf("CGameEngine::[Error! %s]", text);
    MessageBox(m_hWnd, text, "Error!", MB_ICONERROR);
}

void CGameEngine::PollTimer()
{
    if (m_pTimer)
        m_pTimer->GetTime();
}

double CGameEngine::GetTimerTime()
{
    return m_pTimer ? m_pTimer->GetTime() : 0.0;
}

void CGameEngine::WriteVersionFile(FILE* file)
{
    fprintf(file, "%d %d", 0, 100);
}
