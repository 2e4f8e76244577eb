// CGameEngine: construction, the engine state, the error box and the
// explicit shutdown that releases everything while the other global objects
// are still alive.
#include "engine/GameEngine.h"

#include "editor/EditorSprites.h"
#include "engine/EngineState.h"
#include "models/TextureBank.h"
#include "models/VX_Model.h"
#include "net/Client.h"
#include "net/NetStatsHistory.h"
#include "physics/NavMesh.h"
#include "platform/system/MessageBox.h"
#include "render/ImposterSystem.h"
#include "render/ParticleRing.h"
#include "render/RenderTexture.h"
#include "terrain/TerrainTables.h"
#include "ui/Credits.h"
#include "ui/GUI.h"
#include "world/GameplayTexts.h"
#include "world/Weather.h"

#include <cstdarg>
#include <cstdio>

double  g_StartupTime = 0.0;
uint8_t g_bInScene = 0;
uint8_t g_bDepthOfField = 0;
double  g_TimingValues[kTimingValueCount] = {};
CModel* g_pReferenceBox = nullptr;
CModel* g_pReferenceSphere = nullptr;

namespace
{
    void DestroyModel(CModel*& model)
    {
        if (!model)
            return;
        model->Destroy();
        delete model;
        model = nullptr;
    }
}

// The object is static, so every member not set here starts at zero.
CGameEngine::CGameEngine()
    : m_NetStatsHistory(g_NetStatsHistory), m_ParticleRing(g_ParticleRing),
      m_ImposterRenderTexture(g_ImposterRenderTexture), m_ImposterSystem(g_ImposterSystem), m_pSprite(nullptr),
      m_pLine(nullptr), m_MenuSelection(-1), m_GUI(g_GUI), m_LoggingOn(false), m_pTimer(nullptr),
      m_EngineState(ENGINE_STATE_STARTING), m_RenderGroupCount(0), m_Clock1(0.0f), m_Clock2(0.0f), m_TextureBank(g_TextureBank),
      m_TerrainHeights(g_TerrainHeights)
{
    ResetNetStatsHistory(&m_NetStatsHistory);
    ClearParticleRing(m_ParticleRing);
    m_pTimer = CreateWin32Timer();
    InitWeatherTables();
}

// Releases only the engine's own memory: everything that reaches other global
// objects was released by Shutdown() while they were alive.
CGameEngine::~CGameEngine()
{
    delete m_pTimer;
    m_pTimer = nullptr;
}

// The release steps of the engine, in order; the engine timer stays for the
// log lines of the static destructors.
void CGameEngine::Shutdown()
{
    DeleteNavMesh();
    m_Console.Printf("Deleting %d broadphase collision detection nodes!", 0);
    printf("Deleting %d broadphase collision detection nodes!\n", 0);
    m_GUI.CloseAllWindows();
    g_Client.Destroy();
    DestroyModel(g_pReferenceBox);
    DestroyModel(g_pReferenceSphere);
    ReleaseSkyResources();
    DestroyModel(m_pSkyDome);
    DestroyModel(m_pBackgroundMesh);
    DestroyModel(m_pSpriteModel);
    DeleteCredits();
    FreeGameplayTextStrings();
    WriteLogLine("CGameEngine::[.exe stopped]");
    m_SecondPackage.Reset();
    m_Package.Reset();
    m_ImposterRenderTexture[0].Release();
    ClearParticleRing(m_ParticleRing);
    ReleaseEditorShading();
    m_D3D.Shutdown();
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

double GetTimerTime()
{
    return g_Engine.GetTimerTime();
}

void CGameEngine::WriteVersionFile(FILE* file)
{
    fprintf(file, "%d %d", 0, 100);
}
