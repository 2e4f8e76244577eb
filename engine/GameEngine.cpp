#include "engine/GameEngine.h"
#include "platform/system/MessageBox.h"

#include <cstdarg>

CGameEngine::CGameEngine()
    : m_pTimer(nullptr), m_EngineState(-99), m_LoggingOn(false), m_RootDirectory(), m_LogFileName(),
      m_ProcessMemory(0)
{
    m_pTimer = CreateWin32Timer();
}

CGameEngine::~CGameEngine()
{
    delete m_pTimer;
    m_pTimer = nullptr;
}

void CGameEngine::Shutdown()
{
}

void CGameEngine::SetEngineState(int state)
{
    m_EngineState = state;
    m_Console.Printf("CGameEngine::[Engine state changed to '%d']", state);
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

void CGameEngine::WriteVersionFile(FILE* file)
{
    fprintf(file, "%d %d", 0, 100);
}
