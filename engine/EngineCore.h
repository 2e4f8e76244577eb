// engine/EngineCore.h
//
// The engine object's services, as the layers below the game reach them: the
// window (CWindowsInterface), the input devices, the sound engine, the
// Direct3D device, the console, the asset archive, the settings, the render
// groups, the timer, the HTML log's state and the frame figures that the layers
// below the program read (view, clocks, update rate, round end, pause, shared textures).
//
// The program's engine object (CGameEngine, engine/GameEngine.h) derives from
// it, so the program keeps writing g_Engine.m_X; the services, models, physics,
// terrain and city reach the same members through g_pEngineCore, which the
// engine object points at itself when it is made. A program without the game
// (the models' and physics' tests) makes a core of its own and points it there.
// Before any core exists the pointer is null: GetTimerTime answers 0 and
// nothing is logged.
//
// What the core cannot do without the game (the loading screen, sprites, the
// full-screen switch, the sky, the water, the terrain's map) is virtual: a core
// of its own does nothing there, the engine object does what the frame does.
//
// Threads: main thread only.
#pragma once

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/DirectInput.h"
#include "engine/Package.h"
#include "engine/RenderGroup.h"
#include "engine/VX_Timer.h"
#include "engine/WindowsInterface.h"
#include "engine/XAudio.h"
#include "engine/GameSettings.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

// Exit code of a fatal failure; 0 stays for normal ends and the offline jobs,
// 1 for a second copy of the program.
const int kExitFatal = 2;

const int kCausticsTextures = 32;

class CEngineCore : public CWindowsInterface
{
public:
    static const int kMemoryHistory = 500;
    static const int kNamedRenderGroups = 18;
    static const int kShaderSlots = 5;

    CEngineCore();
    virtual ~CEngineCore();
    CEngineCore(const CEngineCore&) = delete;
    CEngineCore& operator=(const CEngineCore&) = delete;

    // The console's error line and the error box.
    void   ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void   PollTimer();
    double GetTimerTime();                // ms of the engine timer, 0 without one

    // The HTML log of this run.
    void WriteLogLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void CreateLogFileName();

    // The loading screen with its title and detail line, and its progress
    // bar (value 0..100, "%d" in the text replaced by it).
    virtual void ShowLoading(const char* text, const char* detail);
    virtual void DrawLoadingBar(const char* text, int value);
    // The window procedure's Alt+Enter, after it inverted the windowed flag.
    virtual void ToggleFullscreen();
    // Releases the device with everything made on it: a core of its own has
    // only the device's font, sprite and line interfaces and swap chain.
    virtual void ReleaseDevice();
    virtual void DrawSprite(const D3DXVECTOR2* scale, IDirect3DTexture9* texture, const RECT* sourceRect,
                            const D3DXVECTOR2* rotationCentre, float rotation, const D3DXVECTOR2* position,
                            D3DCOLOR colour);

    // The sky, the water and the terrain's map as the game draws and loads
    // them: a core of its own draws nothing and loads no map (false).
    virtual void SetWeatherCondition();
    virtual void AddSkyDomeToRenderGroups(float x, float y, float z, float scale);
    virtual void RenderWater(IDirect3DTexture9* dataMap);
    virtual void SliceTerrainTexture(float normalStrength, bool showProgress);
    virtual bool LoadWorldStateBinary(const char* path);

    // The render group drawing the texture of that file name (the folder is
    // not compared); group 0, with a warning logged, when none does.
    int FindRenderGroup(const char* name);

    // The HTML log's banner, with the size of the running engine object.
    void WriteLogBanner();
    virtual int EngineObjectBytes() const;

    CDirectInput     m_DirectInput;
    CXAudio          m_XAudio;
    CDirect3D        m_D3D;
    CConsole&        m_Console;              // g_Console
    CGameSettings    m_GameSettings;
    ID3DXSprite*     m_pSprite;
    ID3DXLine*       m_pLine;
    CPackage         m_Package;
    RenderGroup      m_RenderGroups[kMaxRenderGroups];
    D3DXVECTOR3      m_vViewPosition;
    D3DXVECTOR3      m_vViewAngles;          // degrees about x, y, z
    bool             m_Windowed;
    int32_t          m_DisplayModeIndex;
    bool             m_LoggingOn;            // nothing is logged while false
    VX_Timer*        m_pTimer;
    char             m_RootDirectory[256];   // the working folder at start-up
    char             m_LogFileName[256];     // full path of this run's HTML log
    bool             m_RoundOver;
    int32_t          m_UpdatesPerSecond;
    float            m_Clock1;
    float            m_Clock2;
    int32_t          m_ProcessMemory;        // working-set bytes, sampled by LogProcessMemory
    double           m_MemoryHistory[kMemoryHistory];
    IDirect3DVertexDeclaration9* m_pVertDecl;           // the 52-byte basic vertex
    IDirect3DVertexDeclaration9* m_pSkinnedMeshDecl;    // the 64-byte skinned vertex
    IDirect3DPixelShader9*       m_pShaders[kShaderSlots];   // shaders made by the assembly helpers
    IDirect3DSurface9*  m_pProjectedZBuffer;
    bool                m_bCursorVisible;

    int32_t             m_RenderGroupCount;
    int32_t             m_NamedRenderGroups[kNamedRenderGroups];   // indices of the fixed groups
    bool                m_Paused;
    // Read and written by the scene passes.
    IDirect3DTexture9*     m_pProjectedLightingTexture;
    IDirect3DCubeTexture9* m_pEnvironmentCubeMap;
    IDirect3DTexture9*     m_pCausticsTextures[kCausticsTextures];
};

// The running core: the program's engine object, or a test's own core.
extern CEngineCore* g_pEngineCore;

// The device's view transform after the frame's view step.
extern D3DXMATRIX g_matView;
// The device's projection after the view step.
extern D3DXMATRIX g_matProjection;
// ms since the previous input step / 33.333332 (1 at 30 frames a second).
extern double     g_FrameStep;
// "data\textures\Reference.bmp", one white texel; the console and the sprites draw with it.
extern IDirect3DTexture9* g_pReferenceTexture;
// "data\textures\gui\HUD_Icons.tga": the HUD's icons, one row of 64 x 64
// cells (the radar's points, the biker, the radar's backdrop); null when
// missing, and the HUD then draws tinted squares.
extern IDirect3DTexture9* g_pHudIconSheet;
