// CGameEngine: the start-up sequence, entering the game and the choice of the
// display mode.
#include "engine/GameEngine.h"

#include "engine/ConsoleVariables.h"
#include "engine/D3DXInterfaces.h"
#include "engine/EngineState.h"
#include "engine/GeometryHelpers.h"
#include "engine/KeyBindings.h"
#include "engine/LogFile.h"
#include "engine/Oculus.h"
#include "engine/Ranks.h"
#include "engine/Shaders.h"
#include "program/WinMain.h"
#include "entities/EntityTable.h"
#include "entities/VehicleDefinition.h"
#include "models/CharacterAnimationSet.h"
#include "models/TextureBank.h"
#include "models/VX_Model.h"
#include "net/Client.h"
#include "net/Steamworks.h"
#include "physics/Havok.h"
#include "physics/NavMesh.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/system/DevilLock.h"
#include "platform/system/Random.h"
#include "platform/system/Termination.h"
#include "platform/system/Window.h"
#include "render/GPUParticles.h"
#include "render/HDRFrame.h"
#include "render/ImposterSystem.h"
#include "render/ProjectiveTextures.h"
#include "render/ScreenSpacePasses.h"
#include "terrain/Water.h"
#include "ui/Credits.h"
#include "ui/GUI.h"
#include "ui/HelpPopups.h"
#include "ui/MenuActions.h"
#include "ui/SpriteDrawing.h"
#include "world/GameplayTexts.h"
#include "world/Robot.h"
#include "world/WeaponDefinition.h"

#include <IL/il.h>
#include <IL/ilu.h>

#include <cstring>
#include <ctime>

namespace
{
    // This is the smallest resolution ApplyResolutionVariables keeps: a width below 800 or a
    // height below 600 resets both to 800x600.
    const int      kMinimumWidth = 800;
    const int      kMinimumHeight = 600;
    // ChooseDisplayMode takes the last 1024x768 entry in the table as its default index before it
    // looks for an exact match.
    const int      kFallbackWidth = 1024;
    const int      kFallbackHeight = 768;
    const D3DCOLOR kColourKey = 0xFFFF00FF;

    // Pairs a slot of m_pEngineTextures with the file that LoadEngineTextures loads into it.
    struct NamedTexture
    {
        EEngineTexture slot;
        const char*    path;
    };
    // Each entry is loaded on its own, so a file that is listed for two slots is loaded twice.
    const NamedTexture kEffectTextures[] = {
        { kTexDefaultNormalMap, "data\\textures\\lod1\\DefaultNormalMap.tga" },
        { kTexBeam, "data\\textures\\lod1\\beam.tga" },
        { kTexBeamArrow, "data\\textures\\lod1\\beamarrow.tga" },
        { kTexTracer, "data\\textures\\lod1\\tracer.tga" },
        { kTexTracerCannonball, "data\\textures\\lod1\\tracercannonball.tga" },
        { kTexLaserTracer, "data\\textures\\lod1\\lasertracerW.tga" },
        { kTexLaserTracerSecond, "data\\textures\\lod1\\lasertracerW.tga" },
    };
    const NamedTexture kWorldTextures[] = {
        { kTexOrderRadius, "data\\textures\\gui\\OrderRadiusTexture.tga" },
        { kTexSun, "data\\textures\\environment\\sun.tga" },
        { kTexSunSecond, "data\\textures\\environment\\sun.tga" },
        { kTexSunRays, "data\\textures\\environment\\sun_rays.tga" },
        { kTexDirtClump, "data\\textures\\decals\\dirtclump.tga" },
    };
    const NamedTexture kDetailTextures[] = {
        { kTexDetailNormalSkin, "data\\textures\\environment\\Detail_Normal_Map_Skin.tga" },
        { kTexDetailNormalConcrete, "data\\textures\\environment\\Detail_Normal_Map_Concrete.tga" },
        { kTexProjectedLights, "data\\textures\\environment\\ProjectedLightTextures.tga" },
    };

    // Every load goes on when the file is missing: the loader logs it.
    void LoadEngineTexture(CGameEngine& engine, const char* path, IDirect3DTexture9** slot)
    {
        // The texture the slot held is released first, so loading a slot again gives up its
        // earlier texture.
        ReleaseDeviceObject(*slot);
        engine.m_Package.LoadTexture(path, slot, D3DX_DEFAULT, D3DPOOL_MANAGED, kColourKey);
    }

    // count is the table's element count, which the callers compute with sizeof.
    void LoadEngineTextures(CGameEngine& engine, const NamedTexture* textures, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            LoadEngineTexture(engine, textures[i].path, &engine.m_pEngineTextures[textures[i].slot]);
    }

    // The model is created and initialised whether or not the package fills it. The caller keeps
    // the returned pointer, and nothing here frees it.
    CModel* LoadEngineModel(CGameEngine& engine, const char* path)
    {
        CModel* model = new CModel();
        model->Init();
        engine.m_Package.LoadModel(path, model);
        return model;
    }

    void FillChatColours()
    {
        g_ChatColours[0] = D3DXCOLOR(0.0f, 75.0f / 255.0f, 60.0f / 255.0f, 1.0f);
        g_ChatColours[1] = D3DXCOLOR(115.0f / 255.0f, 0.0f, 0.0f, 1.0f);
        g_ChatColours[2] = g_ChatColours[3] = g_ChatColours[5] = D3DXCOLOR(0.0f, 0.0f, 0.0f, 1.0f);
        g_ChatColours[4] = D3DXCOLOR(0.0f, 0.0f, 0.0f, 250.0f / 255.0f);
        g_ChatColours[6] = D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
    }

    // Reads a console variable as a flag that defaults to true: a missing variable or any nonzero
    // value gives true, and only an explicit 0 gives false.
    bool VariableMissingOrSet(const char* name)
    {
        float value = GetConsoleVariable(name);
        return value == kConsoleVariableMissing || value != 0.0f;
    }

    void StartImageLibrary()
    {
        // ilInit and iluInit run under the shared image-library mutex, so they cannot overlap
        // another call that takes the same lock.
        std::lock_guard<std::mutex> lock(sys::DevilMutex());
        ilInit();
        iluInit();
    }
}

void ApplyWindowedVariable(float windowedVariable, CGameSettings* settings)
{
    // A negative value means the variable was not given, and the loaded setting stays. A value of
    // 0 sets windowed to 0, and any other value sets it to 1.
    if (windowedVariable >= 0.0f)
        settings->m_Windowed = windowedVariable != 0.0f ? 1 : 0;
}

// The two variables override the loaded size only when both are non-negative. For example, 640 and
// 480 are copied in, then fail the minimum check and become 800x600. A -1 for either keeps the
// settings' size, which is still clamped.
void ApplyResolutionVariables(float width, float height, CGameSettings* settings)
{
    if (width >= 0.0f && height >= 0.0f)
    {
        settings->m_ResolutionWidth = ConsoleVariableToInt(width);
        settings->m_ResolutionHeight = ConsoleVariableToInt(height);
    }
    if (settings->m_ResolutionWidth < kMinimumWidth || settings->m_ResolutionHeight < kMinimumHeight)
    {
        settings->m_ResolutionWidth = kMinimumWidth;
        settings->m_ResolutionHeight = kMinimumHeight;
    }
}

// Picks an index into g_DisplayModes. The last 1024x768 entry replaces currentIndex first; then,
// unless there is a host window, the last entry that equals width x height replaces it and sets
// matched. For example, with modes 800x600, 1024x768 and 1920x1080, a request for 1280x720 gives
// index 1 with matched false, and a request for 1920x1080 gives index 2 with matched true.
ResolutionChoice ChooseDisplayMode(int currentIndex, int width, int height, bool hostWindow)
{
    ResolutionChoice choice = { currentIndex, false };
    for (int i = 0; i < kMaxDisplayModes; ++i)
        if (g_DisplayModes[i].width == kFallbackWidth && g_DisplayModes[i].height == kFallbackHeight)
            choice.index = i;
    // With a host window the choice returns with matched false, before the range check below.
    if (hostWindow)
        return choice;
    for (int i = 0; i < kMaxDisplayModes; ++i)
        if (g_DisplayModes[i].width == width && g_DisplayModes[i].height == height)
        {
            choice.index = i;
            choice.matched = true;
        }
    // An index still out of range falls back to the first mode, for example when currentIndex is
    // -1 and no 1024x768 mode is listed.
    if (choice.index < 0 || choice.index >= kMaxDisplayModes)
        choice.index = 0;
    return choice;
}

namespace
{
    // A termination request (SIGTERM) stops the start-up between two steps;
    // the main loop then ends at once and the shutdown runs in its order.
    bool StartUpStopped(CConsole& console, const char* after)
    {
        if (!sys::TerminationRequested())
            return false;
        console.Printf("CGameEngine::[Termination requested after %s; start-up stopped]", after);
        return true;
    }
}

void CGameEngine::Initialize()
{
    m_LoggingOn = true;
    FillChatColours();
    CreateLogFileName();
    WriteLogBanner();
    CSteamworks::Initialize();
    // Config.cfg runs before the package and the settings load, so gv_use_logfile, gv_windowed and
    // the resolution variables are already set when the steps below read them.
    m_Console.ExecuteConfigFile("Config.cfg");
    if (gv_use_logfile < 1.0f)
    {
        m_Console.Printf("WARNING: Log file disabled! Edit Config.cfg line 'gv_use_logfile 1.0' to enable logging!");
        m_Console.Printf("NOTE: Writing constant debug information to the log files causes very slow loading times on "
                         "some computers.");
    }
    g_ConfigExecuted = true;
    if (StartUpStopped(m_Console, "Config.cfg"))
        return;
    m_Package.Load();
    g_StartupTime = GetTimerTime();
    // These two flags come from the console variables alone; m_Windowed is overwritten a few steps
    // later from the settings.
    m_Windowed = VariableMissingOrSet("gv_windowed");
    m_VSync = VariableMissingOrSet("gv_vsync");
    LoadGameSettings(this, &m_GameSettings);
    LoadControls();
    // gv_windowed overrides the saved setting only when it is non-negative.
    ApplyWindowedVariable(gv_windowed, &m_GameSettings);
    // One windowed flag from here on: the settings', after the variable.
    m_Windowed = m_GameSettings.m_Windowed != 0;
    g_bWindowed = m_GameSettings.m_Windowed;
    // Runs after the settings load, so a width and height given on the console override the saved
    // ones, and the result is at least 800x600.
    ApplyResolutionVariables(gv_screenwidth, gv_screenheight, &m_GameSettings);
    InitializeOculus(*this);
    if (StartUpStopped(m_Console, "the settings"))
        return;
    StartWorldTables();
    if (StartUpStopped(m_Console, "the world tables"))
        return;
    // The window and devices are created only after the settings and the world tables. Each stop
    // check before this point returns before any device exists.
    CreateWindowAndDevices();
    if (StartUpStopped(m_Console, "the window and devices"))
        return;
    ResetHelpPopups();
    LoadBasicModels();
    InitWeaponTable();
    if (StartUpStopped(m_Console, "the models and weapons"))
        return;
    EnterGame();
    m_XAudio.StartLoopingCues();
    m_XAudio.Update();
    // When the console is hidden, the cursor is placed at half the width and a quarter of the
    // height of the chosen display mode.
    if (!m_Console.m_Visible)
        SetCursorPos(GetCurrentDisplayMode().width / 2, GetCurrentDisplayMode().height / 4);
}

void CGameEngine::StartWorldTables()
{
    CreateNavMesh();
    InitEntityTables();
    InitWorldRenderDefaults();
    // The random generator is seeded from the wall clock, so its sequences differ from one run to
    // the next.
    sys::srand(static_cast<unsigned int>(time(nullptr)));
    BuildFastSqrtTable();
    GenerateRanks();
}

void CGameEngine::CreateWindowAndDevices()
{
    sys::SetWindowsUseOpenGL(gfx::GetGraphicsBackend() == EGraphicsBackend::kGl);
    // The window is first created at the size of display mode 0, and SetResolution later applies
    // the chosen mode. If the window cannot be created, the process ends with kExitFatal.
    if (!CreateGameWindow(g_DisplayModes[0].width, g_DisplayModes[0].height) || !m_hWnd)
    {
        ReportError("Unable to create the game window");
        exit(kExitFatal);
    }
    m_D3D.Initialize();
    m_DirectInput.Initialize();
    m_XAudio.Initialize();
    g_Client.Initialize();
    StartImageLibrary();
    CHavok::Init();
    LoadCredits();
    LoadGameplayTextStrings();
}

void CGameEngine::LoadBasicModels()
{
    WriteLogLine("CGameEngine::[Loading basic shape models...]");
    g_pReferenceBox = LoadEngineModel(*this, "data\\models\\referencebox.ms3d");
    g_pReferenceSphere = LoadEngineModel(*this, "data\\models\\referencesphere.ms3d");
    WriteLogLine("CGameEngine::[Loading skydome & background...]");
    m_pSkyDome = LoadEngineModel(*this, "data\\models\\skydome.ms3d");
    m_pBackgroundMesh = LoadEngineModel(*this, "data\\models\\backgroundmesh.ms3d");
    m_pSpriteModel = LoadEngineModel(*this, "data\\models\\sprite.ms3d");
}

void CGameEngine::EnterGame()
{
    WriteLogLine("}");
    WriteLogLine("CGameEngine::[Entering game]");
    WriteLogLine("{");
    snprintf(g_LoadingStatus, sizeof(g_LoadingStatus), "%s", "Entering game...");
    // A quit asked for during start-up ("exit" in "Config.cfg") stands.
    if (m_EngineState != ENGINE_STATE_EXITING)
        SetEngineState(ENGINE_STATE_RUNNING);
    if (m_pTimer)
        m_pTimer->Reset();
    NoteGameStart();
    // Frame counters, frame timing, the camera position, the camera angles and the view factors
    // are reset before the game is entered.
    m_UpdatedFrames = m_RenderedFrames = 0;
    m_FrameStartTime = 0.0;
    m_vViewPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_vViewAngles = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_ViewFactors[0] = m_ViewFactors[1] = 1.0f;
    // Shadows start switched off, whatever Config.cfg set.
    gv_shadows = 0.0f;
    // The display mode is chosen and applied before the weather, HDR and texture resources are set
    // up.
    SetResolution();
    LoadEngineTexture(*this, "data\\textures\\Reference.bmp", &g_pReferenceTexture);
    LoadEngineTexture(*this, "data\\textures\\gui\\HUD_Icons.tga", &g_pHudIconSheet);
    m_TextureBank.LoadDefaultTexture();   // what the bank shows for an entry with nothing loaded
    ShowLoadingScreen("Seting up shadows/weather...", this, nullptr);
    // Fills the sky inputs, and the sky may set the world clock, before the HDR resources and sky
    // ramps are created.
    SetWeatherCondition();
    RecreateHDRResources(m_D3D.m_pDevice);
    EnterGameDeviceResources();
    EnterGameWorldResources();
}

void CGameEngine::EnterGameDeviceResources()
{
    CreateVertexDeclarations(*this);
    ReleaseScreenSpaceShadows(this);
    ReloadGPUParticleEffect(*this);
    m_ImposterRenderTexture[0].Init();
    m_ImposterSystem.AllocImposters();
    InitProjectiveTextures();
    ReloadEnvironmentCubeMap(*this);
    LoadEngineTextures(*this, kEffectTextures, sizeof(kEffectTextures) / sizeof(kEffectTextures[0]));
    LoadEngineTexture(*this, "data\\textures\\environment\\rainparticle.tga", &m_pRainParticleTexture);
    LoadEngineTexture(*this, "data\\textures\\environment\\raindropsplat.tga", &m_pRainDropSplatTexture);
    LoadEngineTextures(*this, kWorldTextures, sizeof(kWorldTextures) / sizeof(kWorldTextures[0]));
    CreateRenderGroups();
    for (int i = 0; i < kCausticsTextures; ++i)
    {
        // 64 bytes hold the folder, "caust", any int index and ".bmp".
        char path[64];
        snprintf(path, sizeof(path), "data\\textures\\caustics\\caust%d.bmp", i);
        LoadEngineTexture(*this, path, &m_pCausticsTextures[i]);
    }
    LoadEngineTextures(*this, kDetailTextures, sizeof(kDetailTextures) / sizeof(kDetailTextures[0]));
    ShowLoadingScreen("Setting up skybox...", this, nullptr);
    LoadEngineTexture(*this, "data\\textures\\environment\\linear_SkyColor.tga", &m_pSkyColorTexture);
    LoadEngineTexture(*this, "data\\textures\\environment\\linear_AmbientColor.tga", &m_pAmbientColorTexture);
    LoadEngineTexture(*this, "data\\textures\\environment\\linear_AmbientColor.tga",
                      &m_pEngineTextures[kTexAmbientColorSecond]);
    LoadEngineTexture(*this, "data\\textures\\environment\\CloudColor.tga", &m_pCloudColorTexture);
    LoadEngineTexture(*this, "data\\textures\\environment\\SunColor.tga", &m_pSunColorTexture);
    LoadEngineTexture(*this, "data\\textures\\environment\\CloudBrightness.tga", &m_pEngineTextures[kTexCloudBrightness]);
    // Must follow the four loads above, because it hands the sky, ambient, second ambient and
    // cloud textures to the sky.
    LoadSkyColorRamps();
}

void CGameEngine::EnterGameWorldResources()
{
    ShowLoadingScreen("Loading GPU particle system...", this, nullptr);
    CreateGPUParticles(this);
    ShowLoadingScreen("Loading robots...", this, nullptr);
    // The bank is reset before the robots are released and loaded again.
    m_TextureBank.Reset();
    ReleaseRobots();
    InitRobots(this);
    ShowLoadingScreen("Setup heat blur...", this, nullptr);
    SetupHeatBlur(this);
    ShowLoadingScreen("Loading character model data...", this, nullptr);
    // All character set names are zeroed before the animations load.
    memset(g_CharacterSetNames, 0, sizeof(g_CharacterSetNames));
    LoadAllGPUCharacterAnimations();
    ShowLoadingScreen("Loading vehicles...", this, nullptr);
    LoadVehicleDefinitions(this);
    CreateWaterResources();
    LoadEngineTexture(*this, "data\\textures\\lod1\\MicroDetail.tga", &m_pEngineTextures[kTexMicroDetail]);
    ClearOverlaySprites(0, kOverlaySpriteSlots);
    m_GUI.LoadResources();
    m_GUI.Reset();
    ShowLoadingScreen("Un-Caching textures...", this, nullptr);
    ReloadRenderGroupTextures();
    // Opening the main menu is the last step before the final loading screen.
    m_GUI.PerformMenuAction(MENU_ACTION_ENTER_MAIN_MENU, 0, 0);
    ShowLoadingScreen("Loading Complete...", this, nullptr);
}

void CGameEngine::SetResolution()
{
    WriteLogLine("[CGameEngine::SetResolution]");
    // A value of -1 means there is no headset adapter; any other value makes the device use the
    // headset's adapter.
    if (g_HeadsetAdapter != -1)
        m_D3D.m_Adapter = static_cast<uint32_t>(g_HeadsetAdapter);
    int width = m_GameSettings.m_ResolutionWidth;
    int height = m_GameSettings.m_ResolutionHeight;
    // The chosen index is stored both in the engine and in the settings.
    ResolutionChoice choice = ChooseDisplayMode(m_DisplayModeIndex, width, height, g_HostWindow != 0);
    m_DisplayModeIndex = choice.index;
    m_GameSettings.m_ResolutionIndex = choice.index;
    // Without an exact match, the settings take the chosen mode's size, so they name a listed mode
    // before ChangeResolution runs.
    if (!choice.matched)
    {
        m_Console.Printf("ERROR! Requested resolution of %dx%d isn't supported! Forcing 1024x768!", width, height);
        m_GameSettings.m_ResolutionWidth = g_DisplayModes[choice.index].width;
        m_GameSettings.m_ResolutionHeight = g_DisplayModes[choice.index].height;
    }
    m_D3D.ChangeResolution();
}
