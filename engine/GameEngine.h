// engine/GameEngine.h
//
// The one engine object of the program, a static instance (g_Engine, first
// of the global objects in program/Globals.cpp) that exists before main runs
// and is destroyed after it returns. It owns, as members, the window (through
// CWindowsInterface), the input devices, the sound engine, the Direct3D
// device, the console, the asset archives, the render groups, the GUI, the
// settings and the texture bank, and keeps the engine's own frame bookkeeping.
// The members that the services, models and physics use sit in its base,
// CEngineCore (engine/EngineCore.h), which they reach through g_pEngineCore;
// the constructor points that at g_Engine.
//
// Engine state (engine/EngineState.h): ENGINE_STATE_STARTING (-99) after
// construction, ENGINE_STATE_RUNNING (1) from EnterGame on (the frame does
// its work), ENGINE_STATE_EXITING (-1) to quit (the menu's exit action, the
// console command "exit").
// The frame runs everything but the input step only in state 1.
//
// Ending: main calls Shutdown() while every global object is still alive,
// releasing what reaches other objects (the client, the terrain, the robots);
// the destructor then frees only the engine's own memory.
//
// The definitions are split by concern: GameEngine.cpp (construction, state,
// errors, shutdown), GameEngineStartup.cpp (Initialize, EnterGame,
// SetResolution), GameEngineFrame.cpp (Frame, Render, statistics, view),
// GameEngineInput.cpp (ProcessInput), GameEngineLoadingScreen.cpp,
// GameEngineRenderGroups.cpp, GameEngineLog.cpp, GameEngineServices.cpp (the
// methods that other subsystems own); DrawSprite is in ui/SpriteDrawing.cpp.
//
// A quit asked for during start-up (the console command "exit" in
// "Config.cfg") is kept: entering the game does not turn ENGINE_STATE_EXITING
// back into ENGINE_STATE_RUNNING.
//
// Threads: main thread only.
#pragma once

#include "engine/EngineCore.h"
#include "engine/DevilInterface.h"
#include "engine/EngineState.h"
#include "engine/ScreenSprites.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <cstdio>

// Objects of the subsystems above the engine's services that the engine
// object names as members: each is one global instance defined in
// program/Globals.cpp, and the member is a reference to it.
class  CGUI;
class  CTextureBank;
class  CImposterSystem;
class  CRenderTexture;
class  CNetStatsHistory;
struct RingParticle;
class  CModel;
struct RenderToTextureRecord;

// Textures that entering the game loads into engine slots (besides the sky
// ramps and rain textures, which have members of their own).
enum EEngineTexture
{
    kTexDefaultNormalMap, kTexBeam, kTexBeamArrow, kTexTracer, kTexTracerCannonball, kTexLaserTracer,
    kTexLaserTracerSecond, kTexOrderRadius, kTexSun, kTexSunSecond, kTexSunRays, kTexDirtClump,
    kTexDetailNormalSkin, kTexDetailNormalConcrete, kTexProjectedLights, kTexAmbientColorSecond,
    kTexCloudBrightness, kTexMicroDetail,
    kEngineTextureCount
};

// The passes' timing record, milliseconds of the last frame.
enum ETimingValue
{
    kTimeRender, kTimeUpdate, kTimeGUIRender, kTimePostProcessRender, kTimeGroundSkyRender, kTimeWaterRender,
    kTimePostProcessGen, kTimeLightingShadowGen, kTimeImposterRender, kTimeParticleRender, kTimeRobotRender,
    kTimeObjectPropRender, kTimeWaterReflection, kTimeEarlyZ, kTimeSpare1, kTimeSpare2, kTimeSpare3, kTimeSpare4,
    kTimingValueCount
};

class CGameEngine : public CEngineCore
{
public:
    static const int kScreenSpriteSlots = kOverlaySpriteSlots;
    static const int kChatColours = 7;
    static const int kTimingValues = 18;

    CGameEngine();
    ~CGameEngine();

    // Start-up and state.
    void Initialize();
    void EnterGame();
    void SetResolution();
    void StartWorldTables();             // navigation builder, entity tables, render defaults, seed, ranks
    void CreateWindowAndDevices();       // window, device object, input, sound, client, images, physics, texts
    void LoadBasicModels();
    void EnterGameDeviceResources();     // declarations, effects, imposters, cube map, engine textures, sky ramps
    void EnterGameWorldResources();      // particles, robots, characters, vehicles, water, GUI, main menu
    void SetEngineState(int state);
    void WriteVersionFile(FILE* file);
    void Shutdown();

    // The frame.
    void Frame();
    void Render();
    void UpdateFrameStatistics();
    void SampleTimingDiagnostics();
    void DrawTimingDiagnostics(float x, float y);
    void UpdateViewMatrices();
    void UpdateRunningFrame();            // the frame's steps in engine state 1, up to the view
    void AdvanceAnimationClocks();
    void RenderScene();                   // the HDR frame, per eye with a headset
    bool PresentFrame();                  // false when Present failed (not a lost device)
    void ProcessInput();

    // Loading screen.
    static void ShowLoadingScreen(const char* text, CGameEngine* engine, const char* detail);
    static void DrawLoadingProgress(CGameEngine* engine, const char* text, int value);
    void ShowLoading(const char* text, const char* detail) override;
    void DrawLoadingBar(const char* text, int value) override;
    void ToggleFullscreen() override;
    void ReleaseDevice() override;           // CDirect3D::Shutdown
    void DrawFadeOverlay();

    // Render groups.
    int  CreateRenderGroup(const char* name, int capacity, bool dynamic, bool asNamed);
    void CreateRenderGroups();
    void ResetRenderGroups();
    void ReleaseRenderGroups();
    void ReloadRenderGroupTextures();
    bool CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t format, D3DPOOL pool,
                            IDirect3DVertexBuffer9** buffer);
    int32_t AddTextureBankEntry(const char* name, int32_t highLevel, int32_t lowLevel, float p0, float p1);

    int EngineObjectBytes() const override { return static_cast<int>(sizeof(CGameEngine)); }

    // Owned by other subsystems, called by the engine's sequences.
    void SetWeatherCondition() override;
    void LoadSkyColorRamps();
    void ReleaseSkyResources();
    void InitProjectiveTextures();
    void RenderProjectedTerritoryTexture();   // render/TerritoryTexture.cpp
    void LoadScreenSpaceShadows();
    void RenderGPUParticleCollisionTexture(float x, float y, float z, float width, float height);
    void StartWorld(int force);
    void ReloadEnvironment();
    void SliceTerrainTexture(float normalStrength, bool showProgress) override;
    bool SaveWorldStateBinary(const char* path);
    bool LoadWorldStateBinary(const char* path) override;
    // The entity list file chosen in the file browser (entities/EntityListFile.cpp);
    // false, with the failure box shown, when it could not be written or was refused.
    bool SaveEntityList(const char* path);
    bool LoadEntityList(const char* path);
    void AddSkyDomeToRenderGroups(float x, float y, float z, float scale) override;
    void UpdateSkyLightingColors();
    void RenderWater(IDirect3DTexture9* dataMap) override;
    void RenderGUI();
    void DrawSprite(const D3DXVECTOR2* scale, IDirect3DTexture9* texture, const RECT* sourceRect,
                    const D3DXVECTOR2* rotationCentre, float rotation, const D3DXVECTOR2* position,
                    D3DCOLOR colour) override;
    // Draws one entity model into a texture (entities/EntityToTexture.cpp).
    void RenderEntityToTexture(const RenderToTextureRecord& record);

    CNetStatsHistory& m_NetStatsHistory;
    RingParticle     (&m_ParticleRing)[];
    CRenderTexture   (&m_ImposterRenderTexture)[];
    CImposterSystem& m_ImposterSystem;
    CPackage         m_SecondPackage;
    int32_t          m_MenuSelection;
    ScreenSpriteSlot m_ScreenSprites[kScreenSpriteSlots];
    CGUI&            m_GUI;
    IDirect3DTexture9*     m_pSkyColorTexture;
    IDirect3DTexture9*     m_pAmbientColorTexture;
    IDirect3DTexture9*     m_pCloudColorTexture;
    IDirect3DTexture9*     m_pSunColorTexture;
    IDirect3DTexture9*     m_pRainParticleTexture;
    IDirect3DTexture9*     m_pRainDropSplatTexture;
    IDirect3DTexture9*     m_pEngineTextures[kEngineTextureCount];
    int32_t          m_EngineState;         // EngineState
    bool             m_VSync;

    // Frame statistics.
    double           m_FrameStartTime;
    int32_t          m_UpdatedFrames;
    int32_t          m_RenderedFrames;
    int32_t          m_RendersPerSecond;
    int32_t          m_SmoothedRendersPerSecond;
    double           m_LastStatisticsTime;

    CModel*          m_pSkyDome;
    CModel*          m_pBackgroundMesh;
    CModel*          m_pSpriteModel;
    float            m_ViewFactors[2];
    int32_t          m_TriangleTotal;
    int32_t          m_TriangleCounters[2];
    float            m_Clock3;
    int32_t          m_Clock3Direction;     // 0 rising, 1 falling
    bool             m_RebuildRenderGroups;
    bool             m_bSpectating;

    CTextureBank&    m_TextureBank;
    CDevilInterface  m_DevilInterface;

    // Read and written by the scene passes.
    IDirect3DTexture9*  m_pTerritoryLightingTexture;
    IDirect3DTexture9*  m_pHeatBlurTexture;
    float               m_fViewGroundHeight;
    D3DXPLANE           m_ViewPlane;
    D3DXPLANE           m_ViewPlaneAhead;
    D3DXVECTOR2         m_vViewCullTriangle[3];   // ground-plane corners (x, z) as offsets from the eye
    int32_t             m_ActiveParticleCount;

    float               (&m_TerrainHeights)[];   // the height field's samples
};

extern CGameEngine g_Engine;

// Start-up's rules over the settings record, after "Settings.xml" is read:
// gv_windowed decides when it is 0 or more; gv_screenwidth and
// gv_screenheight decide when both are 0 or more; below 800 x 600 is 800 x 600.
void ApplyWindowedVariable(float windowedVariable, CGameSettings* settings);
void ApplyResolutionVariables(float width, float height, CGameSettings* settings);

// The display-mode row for a requested size: the last row that matches it
// (matched), else the last 1024 x 768 row, else the current row (row 0 when
// that is out of the table). With a host window the request is not looked at.
struct ResolutionChoice
{
    int  index;
    bool matched;
};
ResolutionChoice ChooseDisplayMode(int currentIndex, int width, int height, bool hostWindow);

// Process-wide values of the engine's sequences.
extern double   g_StartupTime;          // engine time when the timers started, ms
extern uint8_t  g_bInScene;             // 1 between the frame's BeginScene and EndScene
extern uint8_t  g_bDepthOfField;        // blur the world behind open windows, read by the final pass
extern double   g_TimingValues[kTimingValueCount];
extern D3DXMATRIX  g_ViewTranslation;   // the view step's translation, kept for the saved camera
extern D3DXVECTOR3 g_ViewerPosition;    // the view position, for the city tiles
extern uint8_t  g_bArmyBuilderShown;    // set while the army builder is open (menu action 98); no world starts

// The frame's character render pass with its scene filled (program/GameHooksDrawing.cpp).
void RenderCharacterPassForFrame();

// The frame's passes that draw the entities into a target of their own, in
// the HDR frame's order (program/GameEngineFrame.cpp). The frame calls
// RenderEntitiesForFramePass for each where its order puts it, and the pass
// draws into the target the frame has for it; a pass that owns its target
// (the near shadow map, the terrain's self-shadow map, the particles' height
// texture, the interior shadow atlas, each environment-map face) hands it to
// RenderEntitiesIntoTarget, which binds it, draws the entities with the
// pass's flags and puts the previous target back. Without a target nothing
// is drawn and the log says so once for that pass.
enum EntityFramePass : int32_t
{
    ENTITY_PASS_NEAR_SHADOW         = 0,
    ENTITY_PASS_EARLY_DEPTH         = 1,
    ENTITY_PASS_WATER_REFLECTION    = 2,
    ENTITY_PASS_ENVIRONMENT_MAP     = 3,
    ENTITY_PASS_INTERIOR_SHADOWS    = 4,
    ENTITY_PASS_INTERIOR_LIGHTS     = 5,
    ENTITY_PASS_PARTICLE_HEIGHT     = 6,
    ENTITY_PASS_TERRAIN_SELF_SHADOW = 7,
    ENTITY_PASS_COUNT               = 8,
};
void RenderEntitiesForFramePass(int32_t pass);
void RenderEntitiesIntoTarget(int32_t pass, IDirect3DSurface9* target);
// True while the terrain's self-shadow map draws its entities (the entity
// passes then draw only the types that shade the terrain).
bool EntityPassDrawsTerrainSelfShadow();

// The share of a time in a reference time, in percent; 0 when the reference is 0.
double TimingShare(double value, double reference);
extern CModel*  g_pReferenceBox;
extern CModel*  g_pReferenceSphere;

// The loading screen (GameEngineLoadingScreen.cpp).
const int kLoadingStatusLength = 128;
extern char               g_LoadingStatus[kLoadingStatusLength];
extern IDirect3DTexture9* g_pLoadingTextures[2];
extern int32_t            g_LoadingProgress;    // 0..100, the green bar
extern float              g_FadeAlpha;          // 1 = black; falls by 0.5 a second

// The GUI's render targets, made by every device reset and released with the device.
extern IDirect3DTexture9* g_pMiniMapRenderTexture;
extern IDirect3DTexture9* g_pGUIRenderTarget;
extern IDirect3DTexture9* g_pEntityScratchRenderTarget;
