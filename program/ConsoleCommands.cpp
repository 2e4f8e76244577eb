// The console's 71 commands. Each runs on its already parsed line; commands
// that reach another subsystem call that subsystem's published function.
// Commands marked offline do nothing while the client is connected to a
// server, and commands on the controlled entity do nothing without one.
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/D3DXInterfaces.h"
#include "engine/DataFile.h"
#include "engine/EngineState.h"
#include "engine/GameEngine.h"
#include "engine/Oculus.h"
#include "engine/Ranks.h"
#include "city/Traffic.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDamage.h"
#include "entities/EntityInventory.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "net/Client.h"
#include "net/Steamworks.h"
#include "net/WebPage.h"
#include "physics/Havok.h"
#include "render/Camera.h"
#include "render/Lights.h"
#include "terrain/ProceduralRocks.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainFrame.h"
#include "ui/HelpPopups.h"
#include "world/Campaign.h"
#include "world/ControlModes.h"
#include "world/WeaponDefinition.h"
#include "world/Weather.h"

#include <tinyxml.h>

#include <cctype>
#include <cfloat>
#include <cstring>

static_assert(kRemoteConsolePasswordLength == kRemotePasswordLength, "the client keeps the console's password");

namespace
{
    enum ConsoleCommand
    {
        kClear = 0, kExit = 1, kHelp = 2, kVersion = 3, kCommandList = 4, kVariableList = 5, kExec = 6,
        kGeneratePackage = 17, kSay = 18, kSimulateCrash = 19, kShowMeTheMoney = 20, kRconPassword = 22,
        kRcon = 23, kOpenWebBrowser = 24, kResetPhysics = 25, kKill = 26, kReloadShaders = 27,
        kUncacheTextures = 29, kResetDevice = 30, kSliceTerrain = 32, kSetGravity = 33, kGetToTheChoppa = 37,
        kPlaySong = 39, kStopSong = 40, kViewSteamStats = 42, kClearSteamStats = 43, kGotoEntity = 44,
        kGiveWeapon = 45, kTerrainWireframe = 46, kTerrainLod = 47, kUpdateLights = 48, kOutputXml = 49,
        kOculusStatus = 50, kOculusReset = 51, kLightMyFire = 52, kWeatherRain = 53, kRocktool = 55,
        kToggleWarRoom = 56, kGenerateTraffic = 57, kEntityList = 58, kControlEntity = 59, kBringTheHeat = 60,
        kTestHelpSystem = 61, kTestAchievement = 65, kWeatherFog = 66, kWeatherSnow = 67, kWeatherClear = 68,
        kWeatherWet = 69, kWeatherStorm = 70,
    };

    const int   kMaxTrafficCount   = 400;
    const int   kCashGift          = 10000;
    const int   kChopperType       = 184;
    const float kGroundHeight      = 1523.5f;
    const float kEntityModelScale  = 0.225f;
    const float kMinTerrainLod     = 100.0f;
    const float kMaxTerrainLod     = 20000.0f;
    const char* kDashLine53        = "-----------------------------------------------------";

    bool IsOffline()
    {
        return !g_Client.IsConnected();
    }

    bool IsEntitySlot(int slot)
    {
        return slot >= 0 && slot < kMaxEntities && g_pEntities[slot];
    }

    // A weapon-table row exists when it has been filled with a weapon.
    bool IsWeaponRow(int row)
    {
        return row >= 0 && row < kMaxWeapons && g_WeaponTable[row].m_Name[0] != '\0';
    }

    // The lowest vertex of an entity type's model, 0 while it is not loaded.
    float GetLowestModelVertex(int type)
    {
        const CD3DSkinnedMesh* mesh = pEntityModels[type][0];
        if (!mesh || mesh->m_SourceVertices.empty())
            return 0.0f;
        float lowest = FLT_MAX;
        for (const SkinnedVertex& vertex : mesh->m_SourceVertices)
            lowest = vertex.position[1] < lowest ? vertex.position[1] : lowest;
        return lowest;
    }

    // The loaded effect goes and its file is read again, so an edited shader
    // shows at once; a file that no longer loads leaves the slot empty, with
    // the load's own lines saying why.
    void ReloadEffect(ID3DXEffect** effect, const char* path)
    {
        ReleaseEffectInterface(effect);
        g_Engine.m_Package.LoadEffect(path, effect);
    }

    void PrintStatusLine(void* console, const char* text)
    {
        if (text && text[0])
            static_cast<CConsole*>(console)->Printf("%s", text);
    }

    struct WeatherRow
    {
        int   command;
        float rain, puddles, snow, fog, storm;
    };

    const WeatherRow kWeatherRows[] = {
        { kWeatherClear, 0, 0, 0, 0, 0 },
        { kWeatherRain,  1, 1, 0, 0, 0 },
        { kWeatherSnow,  0, 1, 1, 0, 0 },
        { kWeatherStorm, 1, 1, 0, 0, 1 },
        { kWeatherWet,   0, 1, 0, 0, 0 },
        { kWeatherFog,   0, 0, 0, 1, 0 },
    };

    // The file must be a readable XML file under the data-file rule before it
    // is printed: no name, a folder or XML nested past the parser's stack
    // would otherwise reach the dump.
    void DumpCheckedXmlFile(const char* fileName)
    {
        TiXmlDocument document;
        if (!fileName[0] || LoadXmlDataFile(fileName, &document) != DATA_FILE_OK)
        {
            g_Console.Printf("ERROR! Failed to load XML file \"%s\"", fileName);
            return;
        }
        DumpXmlFile(fileName);
    }
}

void CConsole::RunCommand(int index, const ParsedLine& parsed, bool echo)
{
    switch (index)
    {
    case kClear:
        Clear();
        break;
    case kExit:
        g_Engine.SetEngineState(ENGINE_STATE_EXITING);
        break;
    case kHelp:
        if (echo)
            PrintHelp();
        break;
    case kVersion:
        if (echo)
            Printf("%s", kConsoleVersionText);
        break;
    case kCommandList:
        if (echo)
            ListCommands();
        break;
    case kVariableList:
        if (echo)
            ListVariables();
        break;
    case kExec:
        if (echo)
            Printf("Executing config '%s'...", parsed.argument);
        ExecuteConfigFile(parsed.argument);
        break;
    default:
        RunCommandOnline(index, parsed, echo);
        break;
    }
}

// The commands of the client, the network and the platform services.
void CConsole::RunCommandOnline(int index, const ParsedLine& parsed, bool echo)
{
    switch (index)
    {
    case kGeneratePackage:
        g_Engine.m_Package.Generate();
        break;
    case kSay:
        g_Client.SendChat(parsed.rest);
        break;
    case kSimulateCrash:
        // The crash trap is loaded only where present; a deliberate crash would
        // take the player's game down with it, so this only reports.
        Printf("CConsole::[simulate_crash: no crash is simulated in this build]");
        break;
    case kRconPassword:
        SetRemoteConsolePassword(parsed.rest);
        break;
    case kRcon:
        if (gv_dev_mode >= 1.0f)
        {
            // A password sent on is a secret: only the command's name is shown.
            Printf("Executing remote console command '%s'",
                   IsSecretConsoleLine(parsed.rest) ? g_ConsoleCommandNames[kRconPassword] : parsed.rest);
            g_Client.SendRemoteConsoleCommand(parsed.rest);
        }
        break;
    case kOpenWebBrowser:
        OpenWebPage(parsed.rest);
        break;
    case kPlaySong:
        g_Engine.m_XAudio.PlayRandomMusicTrack(1);
        break;
    case kStopSong:
        g_Engine.m_XAudio.StopMusic();
        break;
    case kViewSteamStats:
        CSteamworks::PrintStats();
        break;
    case kClearSteamStats:
        CSteamworks::ResetAllStats();
        break;
    case kOculusStatus:
        if (gv_use_oculus_vr >= 1.0f)
            OutputOculusStatus(true, &PrintStatusLine, this);
        break;
    case kOculusReset:
        ResetOculusOrientation();
        break;
    case kTestHelpSystem:
        QueueHelpPopup(&g_Engine, -1, 1500.0);
        break;
    case kTestAchievement:
        ShowAchievementPopup("Test Achievement", 0, "Achievement Unlocked!");
        break;
    default:
        (void)echo;
        RunCommandWorld(index, parsed);
        break;
    }
}

// The commands of the renderer, the terrain and the world.
void CConsole::RunCommandWorld(int index, const ParsedLine& parsed)
{
    switch (index)
    {
    case kResetPhysics:
        CHavok::ResetWorld();
        break;
    case kReloadShaders:
        ReloadEffect(&pEntityEffect, "data\\shaders\\entityrender.shader");
        ReloadEffect(&pRobotsEffect, "data\\shaders\\robots.shader");
        g_Terrain.InitializeEffect();
        break;
    case kUncacheTextures:
        g_Engine.ReloadRenderGroupTextures();
        break;
    case kResetDevice:
        g_Engine.m_D3D.ResetDevice(true);
        break;
    case kSliceTerrain:
        Printf("Slicing terrain texture with NormalStrength=%f ", parsed.value);
        g_Engine.SliceTerrainTexture(parsed.value, true);
        break;
    case kGotoEntity:
        if (IsEntitySlot(parsed.number))
        {
            Printf("Going to entity %d", parsed.number);
            const D3DXVECTOR3& position = g_pEntities[parsed.number]->m_vPosition;
            g_Engine.m_vViewPosition = D3DXVECTOR3(-position.x, -position.y, -position.z);
            SetCameraPosition(position.x, position.y, position.z);
        }
        else
        {
            Printf("INVALID entity index %d", parsed.number);
        }
        break;
    case kGiveWeapon:
        if (IsWeaponRow(parsed.number) && g_pControlledEntity)
            g_pControlledEntity->GiveWeapon(-1, parsed.number, true);
        break;
    case kTerrainWireframe:
        ToggleTerrainWireframe();
        break;
    case kTerrainLod:
        if (parsed.value >= kMinTerrainLod && parsed.value < kMaxTerrainLod)
            SetTerrainLOD(parsed.value);
        break;
    case kUpdateLights:
        GenerateInteriorLights(true);
        break;
    case kOutputXml:
        DumpCheckedXmlFile(parsed.argument);
        break;
    case kRocktool:
        PopulateLSystemGenePool();
        GenerateProceduralRock();
        break;
    case kWeatherRain:
    case kWeatherFog:
    case kWeatherSnow:
    case kWeatherClear:
    case kWeatherWet:
    case kWeatherStorm:
        SetWeatherFactors(index);
        break;
    case kEntityList:
        if (gv_dev_mode >= 1.0f)
            PrintEntityList();
        break;
    default:
        if (IsOffline())
            RunCommandOffline(index, parsed);
        break;
    }
}

// The commands that act on the local world only, never while connected.
void CConsole::RunCommandOffline(int index, const ParsedLine& parsed)
{
    switch (index)
    {
    case kShowMeTheMoney:
        if (g_pControlledEntity)
            AddCash(g_pControlledEntity, kCashGift);
        break;
    case kKill:
        if (g_pControlledEntity)
        {
            g_pControlledEntity->m_Health = 0;
            KillEntity(g_pControlledEntity, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0, -1, false, 0.0f, 0.0f, false);
        }
        break;
    case kSetGravity:
        Printf("Setting gravity to '%f'", parsed.value);
        CHavok::SetGravity(parsed.value);
        break;
    case kGetToTheChoppa:
    {
        const D3DXVECTOR3& camera = g_GlobalCamera.m_vPosition;
        float height = kGroundHeight - kEntityModelScale * GetLowestModelVertex(kChopperType);
        SpawnTeamEntity(-1, kChopperType, camera.x, height, camera.z, 0, true);
        break;
    }
    case kLightMyFire:
        if (g_pControlledEntity)
            g_pControlledEntity->m_bBurning = !g_pControlledEntity->m_bBurning;
        break;
    case kToggleWarRoom:
        // The war-room view (its flag, timer and target, kept by the camera)
        // is not part of this build; the command says so instead of doing nothing.
        Printf("toggle_war_room: the war room view is not available");
        break;
    case kGenerateTraffic:
        if (parsed.number >= 0 && parsed.number <= kMaxTrafficCount)
        {
            GenerateTraffic(parsed.number, false);
            Printf("Finished Generating Human & Vehicle Traffic! (Density Hint = %d) (Active Entities = %d)",
                   parsed.number * 2, CountEntities());
        }
        break;
    case kControlEntity:
        // Online the server decides who controls what: the command asks it.
        if (IsEntitySlot(parsed.number))
            RequestEntityControl(parsed.number);
        break;
    case kBringTheHeat:
        // Clamped as generate_traffic is: any other count is refused.
        if (parsed.number >= 0 && parsed.number <= kMaxTrafficCount)
            GenerateTraffic(parsed.number, true);
        break;
    default:
        // The commands that are accepted and do nothing.
        break;
    }
}

void CConsole::PrintHelp()
{
    Printf("- Type 'command_list' for a list of commands.");
    Printf("- Type 'variable_list' for a list of variables.");
    Printf("- Some commands require a value, enter it as follows:");
    Printf("   'command value', ie: 'command 0', or 'command 1.2', etc.");
    Printf("- To find out the value of a variable, type: var_name show");
    Printf("- To set a variable, type:");
    Printf("   'var_name value', ie: 'gv_showfps 1.0', etc.");
}

void CConsole::PrintEntityList()
{
    Printf("Entity List (%d active entities)", CountEntities());
    Printf("%s", kDashLine53);
    int found = 0;
    for (int slot = 0; slot < kMaxEntities; ++slot)
    {
        const CBaseEntity* entity = g_pEntities[slot];
        if (!entity)
            continue;
        Printf("Entity %d - '%s' | TeamID %d | XYZ@(%0.2f,%0.2f,%0.2f)", slot, GetTextNameFromEntityEnum(entity->m_Type),
               static_cast<int>(static_cast<int8_t>(entity->m_Team)), entity->m_vPosition.x, entity->m_vPosition.y,
               entity->m_vPosition.z);
        ++found;
    }
    Printf("END - Found %d Entities!", found);
    Printf("%s", kDashLine53);
}

// Keeps the first 15 characters without the blanks that end a script line;
// the password itself is never printed.
void CConsole::SetRemoteConsolePassword(const char* text)
{
    memset(g_RemoteConsolePassword, 0, sizeof(g_RemoteConsolePassword));
    strncpy(g_RemoteConsolePassword, text, sizeof(g_RemoteConsolePassword) - 1);
    for (size_t length = strlen(g_RemoteConsolePassword);
         length > 0 && isspace(static_cast<unsigned char>(g_RemoteConsolePassword[length - 1])); --length)
        g_RemoteConsolePassword[length - 1] = '\0';
    memcpy(g_Client.m_RemoteConsolePassword, g_RemoteConsolePassword, sizeof(g_Client.m_RemoteConsolePassword));
    Printf("Remote console password set.");
}

void CConsole::SetWeatherFactors(int index)
{
    for (const WeatherRow& row : kWeatherRows)
    {
        if (row.command != index)
            continue;
        g_WeatherIntensities.m_Rain = row.rain;
        g_WeatherIntensities.m_GroundWetness = row.puddles;
        g_WeatherIntensities.m_Snow = row.snow;
        g_WeatherIntensities.m_Fog = row.fog;
        g_WeatherIntensities.m_Storm = row.storm;
    }
}
