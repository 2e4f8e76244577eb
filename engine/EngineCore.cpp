#include "engine/EngineCore.h"
#include "engine/GUIServices.h"
#include "engine/ViewServices.h"
#include "engine/D3DXInterfaces.h"
#include "engine/D3DFont.h"
#include "engine/EngineTimer.h"
#include "engine/TextHelpers.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/system/MessageBox.h"

#include <cstdarg>
#include <cstdio>
#include <strings.h>

CEngineCore* g_pEngineCore = nullptr;
D3DXMATRIX   g_matView;
D3DXMATRIX   g_matProjection;
double       g_FrameStep = 1.0;
IDirect3DTexture9* g_pReferenceTexture = nullptr;
IDirect3DTexture9* g_pHudIconSheet = nullptr;

// The console is one object for the whole run, whichever core is running;
// it is zero before its constructor runs, and Printf works on that too.
namespace
{
    CConsole g_TheConsole;
}
CConsole& g_Console = g_TheConsole;

// A core is a static object (or a test's), so every member not set here starts at zero.
CEngineCore::CEngineCore()
    : m_Console(g_TheConsole), m_pSprite(nullptr), m_pLine(nullptr), m_LoggingOn(false), m_pTimer(nullptr),
      m_Clock1(0.0f), m_Clock2(0.0f), m_RenderGroupCount(0)
{
}

CEngineCore::~CEngineCore()
{
    if (g_pEngineCore == this)
        g_pEngineCore = nullptr;
}

void CEngineCore::ReportError(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    m_Console.Printf("CGameEngine::[Error! %s]", text);
    MessageBox(m_hWnd, text, "Error!", MB_ICONERROR);
}

void CEngineCore::PollTimer()
{
    if (m_pTimer)
        m_pTimer->GetTime();
}

double CEngineCore::GetTimerTime()
{
    return m_pTimer ? m_pTimer->GetTime() : 0.0;
}

double GetTimerTime()
{
    return g_pEngineCore ? g_pEngineCore->GetTimerTime() : 0.0;
}

void CEngineCore::ShowLoading(const char*, const char*)
{
}

void CEngineCore::DrawLoadingBar(const char*, int)
{
}

void CEngineCore::ToggleFullscreen()
{
}

void CEngineCore::SetWeatherCondition()
{
}

void CEngineCore::AddSkyDomeToRenderGroups(float, float, float, float)
{
}

void CEngineCore::RenderWater(IDirect3DTexture9*)
{
}

void CEngineCore::SliceTerrainTexture(float, bool)
{
}

bool CEngineCore::LoadWorldStateBinary(const char* path)
{
    WriteLogLine("CGameEngine::[No world loader: '%s' not loaded]", path ? path : "");
    return false;
}

int CEngineCore::EngineObjectBytes() const
{
    return static_cast<int>(sizeof(CEngineCore));
}

int CEngineCore::FindRenderGroup(const char* name)
{
    char wanted[kRenderGroupNameLength];
    snprintf(wanted, sizeof(wanted), "%s", GetFileNameFromPath(name));
    for (int i = 0; i < m_RenderGroupCount; ++i)
    {
        if (strcasecmp(wanted, GetFileNameFromPath(m_RenderGroups[i].m_Name)) == 0)
            return i;
    }
    // Callers draw into group 0 on a miss, so say which name was not found.
    WriteLogLine("CGameEngine::[WARNING - no render group bound to '%s']", name ? name : "");
    return 0;
}

void CEngineCore::ReleaseDevice()
{
    DeleteFont(&m_D3D.m_pFont);
    ReleaseSpriteInterface(&m_pSprite);
    ReleaseLineInterface(&m_pLine);
    ReleaseDeviceObject(m_D3D.m_pSwapChain);
    g_pD3DDevice = nullptr;
    ReleaseDeviceObject(m_D3D.m_pDevice);
    g_pD3D = nullptr;
    ReleaseDeviceObject(m_D3D.m_pD3D);
}

void CEngineCore::DrawSprite(const D3DXVECTOR2*, IDirect3DTexture9*, const RECT*, const D3DXVECTOR2*, float,
                             const D3DXVECTOR2*, D3DCOLOR)
{
}

// Without the game (the low layers' own tests) the table answers that there is
// nothing: the program fills it with the game's answers before main runs.
constinit GUIServices g_GUIServices = {
    [] { return false; }, [] { return 0; }, []() -> CD3DFont* { return nullptr; }, []() -> CD3DFont* { return nullptr; },
    [](unsigned int) {}, [](int) {},
};

constinit ViewServices g_ViewServices = {
    [](ProjectionView*) {}, [] {}, [] { return false; }, [] { return 0; }, [] { return 0; },
};
