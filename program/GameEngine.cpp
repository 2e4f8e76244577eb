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
#include "render/ImposterSystem.h"
#include "render/ParticleRing.h"
#include "render/RenderTexture.h"
#include "terrain/TerrainTables.h"
#include "ui/Credits.h"
#include "ui/GUI.h"
#include "world/GameplayTexts.h"
#include "world/Weather.h"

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
      m_ImposterRenderTexture(g_ImposterRenderTexture), m_ImposterSystem(g_ImposterSystem), m_MenuSelection(-1),
      m_GUI(g_GUI), m_EngineState(ENGINE_STATE_STARTING), m_TextureBank(g_TextureBank),
      m_TerrainHeights(g_TerrainHeights)
{
    g_pEngineCore = this;
    CConsole::UseGameCommands();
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

// What the services ask of the engine object.
void CGameEngine::ShowLoading(const char* text, const char* detail)
{
    ShowLoadingScreen(text, this, detail);
}

void CGameEngine::DrawLoadingBar(const char* text, int value)
{
    DrawLoadingProgress(this, text, value);
}

void CGameEngine::ToggleFullscreen()
{
    m_D3D.ToggleFullscreen();
}

void CGameEngine::ReleaseDevice()
{
    m_D3D.Shutdown();
}

// The console's commands of the game (program/ConsoleCommands.cpp) run the
// commands that the console's interpreter finds.
void CConsole::UseGameCommands()
{
    s_RunCommand = &CConsole::RunCommand;
}

void CGameEngine::WriteVersionFile(FILE* file)
{
    fprintf(file, "%d %d", 0, 100);
}
