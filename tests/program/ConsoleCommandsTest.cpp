// The console's commands: what each one with an effect does, the ranges it
// accepts, and the lists it prints.
#include "city/Traffic.h"
#include "engine/CallJournal.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineState.h"
#include "engine/GameEngine.h"
#include "engine/Oculus.h"
#include "models/D3DSkinnedMesh.h"
#include "terrain/Terrain.h"
#include "platform/d3d9/D3DXEffect.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "platform/d3d9/GraphicsJournal.h"
#include "tests/support/EngineDevice.h"
#include "world/ControlModes.h"
#include "world/WeaponDefinition.h"
#include "world/Weather.h"

#include "net/Client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace
{
    // A fresh console and an empty journal; the variables, the controlled
    // entity, the weather and the engine state are put back afterwards.
    class ConsoleCommands : public testing::Test
    {
    protected:
        // Each command under test may write these globals; saving them here and restoring them in
        // TearDown keeps tests independent. The journal is cleared so WasCalled sees only this
        // test's calls.
        void SetUp() override
        {
            memcpy(m_SavedValues, g_ConsoleVariableValues, sizeof(m_SavedValues));
            m_SavedWeather = g_WeatherIntensities;
            m_SavedState = g_Engine.m_EngineState;
            m_SavedControlled = g_pControlledEntity;
            m_Console = std::make_unique<CConsole>();
            ClearCallJournal();
        }

        void TearDown() override
        {
            memcpy(g_ConsoleVariableValues, m_SavedValues, sizeof(m_SavedValues));
            g_WeatherIntensities = m_SavedWeather;
            g_Engine.m_EngineState = m_SavedState;
            g_pControlledEntity = m_SavedControlled;
        }

        // The zeroed buffer and the size - 1 bound keep the line terminated even when text is
        // longer than a console line; echo drives both flags.
        void Execute(const char* text, bool echo = true)
        {
            char line[CConsole::kLineLength] = {};
            strncpy(line, text, sizeof(line) - 1);
            m_Console->ExecuteCommand(line, sizeof(line), echo, echo);
        }

        static bool WasCalled(const char* name)
        {
            // The journal records subsystem calls by name, so a plain search tells whether a
            // command reached one.
            const auto& journal = GetCallJournal();
            return std::find(journal.begin(), journal.end(), name) != journal.end();
        }

        // The console lines from the newest back to the first empty one, oldest first.
        std::vector<std::string> PrintedLines() const
        {
            std::vector<std::string> lines;
            for (const auto& line : m_Console->m_Lines)
            {
                // Lines after a Clear are empty, so this stops at the oldest line printed since
                // then.
                if (!line[0])
                    break;
                // m_Lines[0] is the newest line, so inserting each at the front yields oldest
                // first.
                lines.insert(lines.begin(), line);
            }
            return lines;
        }

        std::unique_ptr<CConsole> m_Console;
        float              m_SavedValues[kNumConsoleVariables];
        WeatherIntensities m_SavedWeather;
        int32_t            m_SavedState = 0;
        CBaseEntity*       m_SavedControlled = nullptr;
    };
}

TEST_F(ConsoleCommands, RangesDecideWhetherTheSubsystemIsCalled)
{
    struct Case
    {
        const char* line;
        const char* call;
        bool        called;
    };
    // generate_traffic and bring_the_heat accept up to 400 and refuse negatives and numbers too
    // large to parse; terrain_lod accepts from 100 to just below 20000; an empty or out-of-range
    // entity slot, rcon outside developer mode and an unrelated command call nothing.
    const Case cases[] = {
        { "generate_traffic 400",   "GenerateTraffic",        true  },
        { "generate_traffic 401",   "GenerateTraffic",        false },
        { "generate_traffic -1",    "GenerateTraffic",        false },
        { "generate_traffic 99999999999999", "GenerateTraffic", false },
        { "bring_the_heat 5",       "GenerateTraffic",        true  },
        { "bring_the_heat 100000",  "GenerateTraffic",        false },   // clamped like generate_traffic
        { "terrain_lod 100",        "SetTerrainLOD",          true  },
        { "terrain_lod 19999.5",    "SetTerrainLOD",          true  },
        { "terrain_lod 20000",      "SetTerrainLOD",          false },
        { "terrain_lod 99.9",       "SetTerrainLOD",          false },
        { "control_entity 5",       "EnterFPSMode",           false },   // an empty slot
        { "control_entity 1024",    "EnterFPSMode",           false },
        { "rcon status",            "CClient::SendRemoteConsoleCommand", false },   // developers only
        { "define_item 3",          "GenerateTraffic",        false },
    };
    // The traffic and the terrain are built: GenerateTraffic shows by
    // stamping the traffic's pass time, SetTerrainLOD by the distance it sets.
    const double savedPass = g_TrafficLastPassTime;
    // Saved so the sentinel written on each pass can be undone after the loop.
    const float  savedLod = g_Terrain.m_fLODDistance;
    // A value no command would set, so any change to it proves the subsystem ran.
    const double kUnstamped = -12345.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        ClearCallJournal();
        g_TrafficLastPassTime = kUnstamped;
        g_Terrain.m_fLODDistance = float(kUnstamped);
        Execute(c.line);
        // Traffic and terrain are judged by the globals they write, every other call by the
        // journal.
        const bool traffic = std::string(c.call) == "GenerateTraffic";
        const bool lod = std::string(c.call) == "SetTerrainLOD";
        EXPECT_EQ(traffic ? g_TrafficLastPassTime != kUnstamped
                          : lod ? g_Terrain.m_fLODDistance != float(kUnstamped) : WasCalled(c.call),
                  c.called);
    }
    g_TrafficLastPassTime = savedPass;
    g_Terrain.m_fLODDistance = savedLod;

    // `say` hands the rest of the line to the chat, which shows it at once.
    Execute("SAY hello there");
    // The command name matches in upper case too; the newest chat line carries the text after the
    // prompt.
    EXPECT_NE(strstr(g_Client.m_ChatLines[0], "> hello there"), nullptr);
}

// "resetdevice" resets the engine's device even when it is healthy.
TEST_F(ConsoleCommands, ResetDeviceForcesAResetOfTheEnginesDevice)
{
    // Sets up the engine's device with a journal of its calls, which counts the Reset.
    CEngineDevice device;
    ASSERT_NE(device.Journal(), nullptr);
    device.Journal()->Clear();
    Execute("resetdevice");
    EXPECT_EQ(device.Journal()->Count("Reset"), 1);
}

TEST_F(ConsoleCommands, GenerateTrafficReportsTheDensityHint)
{
    Execute("generate_traffic 12");
    // The hint is twice the number given (12 gives 24); only the prefix is compared because the
    // active entity count varies.
    EXPECT_EQ(std::string(m_Console->m_Lines[0]).rfind(
                  "Finished Generating Human & Vehicle Traffic! (Density Hint = 24) (Active Entities = ", 0),
              0u);
}

TEST_F(ConsoleCommands, RemoteCommandsNeedDeveloperMode)
{
    // With developer mode on, rcon goes on to print what it would send.
    gv_dev_mode = 1.0f;
    Execute("rcon kick bob");   // not connected, so nothing is sent
    // Not connected, the command only reports the text after "rcon ".
    EXPECT_STREQ(m_Console->m_Lines[0], "Executing remote console command 'kick bob'");
}

TEST_F(ConsoleCommands, WeatherCommandsSetTheFiveFactors)
{
    struct Case
    {
        const char* line;
        float rain, puddles, snow, fog, storm;
    };
    // Every factor starts at 0.5 on each pass, so a command that leaves a factor untouched fails
    // its check.
    const Case cases[] = {
        { "weather_rain",  1, 1, 0, 0, 0 },
        { "weather_clear", 0, 0, 0, 0, 0 },
        { "weather_snow",  0, 1, 1, 0, 0 },
        { "weather_storm", 1, 1, 0, 0, 1 },
        { "weather_wet",   0, 1, 0, 0, 0 },
        { "weather_fog",   0, 0, 0, 1, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        g_WeatherIntensities = { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
        Execute(c.line);
        EXPECT_EQ(g_WeatherIntensities.m_Rain, c.rain);
        EXPECT_EQ(g_WeatherIntensities.m_GroundWetness, c.puddles);
        EXPECT_EQ(g_WeatherIntensities.m_Snow, c.snow);
        EXPECT_EQ(g_WeatherIntensities.m_Fog, c.fog);
        EXPECT_EQ(g_WeatherIntensities.m_Storm, c.storm);
    }
}

TEST_F(ConsoleCommands, ExitEndsTheMainLoop)
{
    // Echo off, so only the state change shows.
    Execute("exit", false);
    EXPECT_EQ(g_Engine.m_EngineState, ENGINE_STATE_EXITING);
}

TEST_F(ConsoleCommands, ControlledEntityCommands)
{
    // The entity is not controlled yet, so the first two commands must leave it alone.
    auto entity = std::make_unique<CBaseEntity>();
    entity->m_Inventory[0].m_Weapon = kWeaponNone;
    entity->m_Inventory[0].m_Clip = -1;   // any give would set the clip
    Execute("show_me_the_money");   // nothing without a controlled entity
    Execute("give_weapon 12");
    EXPECT_EQ(entity->m_Inventory[0].m_Weapon, kWeaponNone);
    EXPECT_EQ(entity->m_Inventory[0].m_Clip, -1);

    g_pControlledEntity = entity.get();
    entity->m_Cash = 5;
    entity->m_bBurning = false;
    entity->m_Health = 80;
    Execute("show_me_the_money");
    // show_me_the_money adds 10000 to the cash: 5 becomes 10005.
    EXPECT_EQ(entity->m_Cash, 10005);
    Execute("light_my_fire");
    EXPECT_TRUE(entity->m_bBurning);
    // light_my_fire toggles, so a second call puts the fire out.
    Execute("light_my_fire");
    EXPECT_FALSE(entity->m_bBurning);
    // kill sets both health and state.
    Execute("kill");
    EXPECT_EQ(entity->m_Health, 0);
    EXPECT_EQ(entity->m_State, kStateDead);
}

TEST_F(ConsoleCommands, GiveWeaponTakesOnlyRowsInUse)
{
    auto entity = std::make_unique<CBaseEntity>();
    g_pControlledEntity = entity.get();
    // The whole table is saved and zeroed so that only row 12 carries a name; rows without a name
    // count as not in use.
    WeaponDefinition saved[kMaxWeapons];
    memcpy(saved, g_WeaponTable, sizeof(saved));
    memset(g_WeaponTable, 0, sizeof(g_WeaponTable));
    strcpy(g_WeaponTable[12].m_Name, "Pistol");

    const struct { const char* line; bool given; } cases[] = {
        { "give_weapon 12", true }, { "give_weapon 5", false }, { "give_weapon 20", false },
        { "give_weapon 63", false }, { "give_weapon -1", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        entity->m_Inventory[0].m_Weapon = kFirstGivenWeapon;   // a give of any row replaces it
        entity->m_Inventory[0].m_Clip = -1;                     // and sets the clip
        Execute(c.line);
        EXPECT_EQ(entity->m_Inventory[0].m_Weapon, c.given ? 12 : kFirstGivenWeapon);
        EXPECT_EQ(entity->m_Inventory[0].m_Clip == -1, !c.given);
    }
    // Restores the real table for later tests.
    memcpy(g_WeaponTable, saved, sizeof(saved));
}

TEST_F(ConsoleCommands, GotoEntityNamesAnInvalidSlot)
{
    // An out-of-range slot is named in the reply.
    Execute("goto_entity 5000");
    EXPECT_STREQ(m_Console->m_Lines[0], "INVALID entity index 5000");
    // Text that is no number reads as 0, and slot 0 is empty here, so the same message names index
    // 0.
    Execute("goto_entity banana");
    EXPECT_STREQ(m_Console->m_Lines[0], "INVALID entity index 0");

    auto entity = std::make_unique<CBaseEntity>();
    entity->m_vPosition = D3DXVECTOR3(10.0f, 20.0f, 30.0f);
    g_pEntities[7] = entity.get();
    D3DXVECTOR3 savedView = g_Engine.m_vViewPosition;
    Execute("goto_entity 7");
    // Cleared straight after the command so no later test sees a pointer to the destroyed entity.
    g_pEntities[7] = nullptr;
    EXPECT_STREQ(m_Console->m_Lines[0], "Going to entity 7");
    // The view moves to the negated x and z of the entity; y is not checked.
    EXPECT_EQ(g_Engine.m_vViewPosition.x, -10.0f);
    EXPECT_EQ(g_Engine.m_vViewPosition.z, -30.0f);
    g_Engine.m_vViewPosition = savedView;
}

TEST_F(ConsoleCommands, EntityListNeedsDeveloperModeAndCountsTheSlots)
{
    auto entity = std::make_unique<CBaseEntity>();
    // Team 255 is printed as -1.
    entity->m_Team = 255;
    g_pEntities[3] = entity.get();
    // Outside developer mode only the echo appears.
    Execute("entity_list");
    EXPECT_STREQ(m_Console->m_Lines[0], "entity_list");
    gv_dev_mode = 1.0f;
    Execute("entity_list");
    g_pEntities[3] = nullptr;
    EXPECT_STREQ(m_Console->m_Lines[1], "END - Found 1 Entities!");
    EXPECT_EQ(std::string(m_Console->m_Lines[2]).rfind("Entity 3 - '", 0), 0u);
    EXPECT_NE(strstr(m_Console->m_Lines[2], "| TeamID -1 |"), nullptr);
    EXPECT_EQ(std::string(m_Console->m_Lines[0]), std::string(53, '-'));
}

TEST_F(ConsoleCommands, HelpVersionAndTheListsPrintWithEcho)
{
    Execute("help");
    EXPECT_STREQ(m_Console->m_Lines[6], "- Type 'command_list' for a list of commands.");
    EXPECT_STREQ(m_Console->m_Lines[0], "   'var_name value', ie: 'gv_showfps 1.0', etc.");

    Execute("version");
    EXPECT_STREQ(m_Console->m_Lines[0], "Skarnhold (3.3.2016) PRE-ALPHA Build v1.01");

    m_Console->Clear();
    Execute("command_list");
    std::vector<std::string> lines = PrintedLines();
    // The echo, the heading, a row of dashes, one line per command, and a closing row of dashes.
    ASSERT_EQ(lines.size(), 1u + 1 + kNumConsoleCommands + 2);
    EXPECT_EQ(lines[1], "Listing console commands...");
    EXPECT_EQ(lines[2], std::string(37, '-'));
    // Commands are listed starting with clear and ending with weather_storm.
    EXPECT_EQ(lines[3], " clear");
    EXPECT_EQ(lines[3 + kNumConsoleCommands - 1], " weather_storm");
    EXPECT_EQ(lines.back(), std::string(37, '-'));

    m_Console->Clear();
    Execute("variable_list");
    lines = PrintedLines();
    // Each variable prints as its name, " = " and its value with six decimals.
    ASSERT_EQ(lines.size(), 3u + kNumConsoleVariables + 1);   // echo, heading, dashes, variables, dashes
    EXPECT_NE(std::find(lines.begin(), lines.end(), " gv_do_gangai = 1.000000"), lines.end());
}

TEST_F(ConsoleCommands, ClearEmptiesTheLines)
{
    // A line exists first so that the Clear can be seen to remove it; CLEAR in capitals must still
    // match, and with echo off nothing is printed back.
    m_Console->Printf("something");
    Execute("CLEAR", false);
    EXPECT_STREQ(m_Console->m_Lines[0], "");
    EXPECT_STREQ(m_Console->m_Lines[1], "");
}

// reload_shaders reads both effect files again, even when they are loaded:
// the old effects go and the edited files' effects take their slots.
TEST_F(ConsoleCommands, ReloadShadersReadsLoadedEffectsAgain)
{
    CEngineDevice device;
    ASSERT_NE(device.Device(), nullptr);
    // Builds an effect with one named parameter, so which file version was loaded can be read back
    // by asking for that name.
    auto effect = [](const char* parameter) {
        return std::string("float4 ") + parameter + ";\n"
               "fragment PS { layout(location = 0) out vec4 o; void main() { o = " + parameter + "; } }\n"
               "technique T { pass P { PixelShader = PS; } }\n";
    };
    device.Root().WriteFile("data/shaders/entityrender.shader", effect("g_Before"));
    device.Root().WriteFile("data/shaders/robots.shader", effect("g_Before"));
    // reload_shaders reads the terrain's effect files too, so they must exist as well.
    device.Root().WriteFile("data/shaders/GPUTerrain.shader", effect("g_Terrain"));
    device.Root().WriteFile("data/shaders/GPUProceduralVirtualTextures.shader", effect("g_Splatting"));
    // The terrain needs the device to create its effects.
    g_Terrain.device = device.Device();
    ID3DXEffect* savedEntity = pEntityEffect;
    ID3DXEffect* savedRobots = pRobotsEffect;
    // Empty slots make the first reload create both effects.
    pEntityEffect = pRobotsEffect = nullptr;
    Execute("reload_shaders");
    ASSERT_NE(pEntityEffect, nullptr);
    ASSERT_NE(pRobotsEffect, nullptr);
    ID3DXEffect* first = pEntityEffect;
    // The extra reference keeps the first effect alive; if the reload released its own reference,
    // this Release brings the count to 0.
    first->AddRef();

    device.Root().WriteFile("data/shaders/entityrender.shader", effect("g_After"));
    device.Root().WriteFile("data/shaders/robots.shader", effect("g_After"));
    ClearCallJournal();
    Execute("reload_shaders");
    ASSERT_NE(pEntityEffect, nullptr);
    EXPECT_NE(pEntityEffect->GetParameterByName(nullptr, "g_After"), nullptr);
    EXPECT_NE(pRobotsEffect->GetParameterByName(nullptr, "g_After"), nullptr);
    EXPECT_EQ(pEntityEffect->GetParameterByName(nullptr, "g_Before"), nullptr);
    EXPECT_EQ(first->Release(), 0u);   // the slot let the old effect go
    ASSERT_NE(g_Terrain.m_pEffect, nullptr);   // the terrain's effects are read again too
    EXPECT_NE(g_Terrain.m_pEffect->GetParameterByName(nullptr, "g_Terrain"), nullptr);
    EXPECT_NE(g_Terrain.m_pSplattingEffect, nullptr);
    // Frees the terrain's effects, then the entity and robot effects, and puts the saved pointers
    // back.
    g_Terrain.OnDestroyDevice();
    pEntityEffect->Release();
    pRobotsEffect->Release();
    pEntityEffect = savedEntity;
    pRobotsEffect = savedRobots;
}

// Commands whose feature this build has answer with it; those whose
// feature it has not say so instead of doing nothing.
TEST_F(ConsoleCommands, HeadsetStatusAndWarRoomAnswer)
{
    // With the headset option off, oculus_status prints nothing, and echo is off too.
    gv_use_oculus_vr = 0.0f;
    m_Console->Clear();
    Execute("oculus_status", false);
    EXPECT_TRUE(PrintedLines().empty());   // only with the first-generation headset path on

    gv_use_oculus_vr = 1.0f;
    // With no headset attached the dummy device is used, whose details are printed below.
    InitializeOculus(g_Engine);          // no headset: the dummy device stands in
    m_Console->Clear();
    Execute("oculus_status", false);
    std::vector<std::string> lines = PrintedLines();
    // Five lines; the third is not checked.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Oculus VR Status: no headset, emulating the dummy device");
    EXPECT_EQ(lines[1], "    Product: Dummy Device");
    EXPECT_EQ(lines[3], "    Display: Dummy Device");
    EXPECT_EQ(lines[4], "    Resolution: 1280x800 ( each eye = 640x800 )");
    // Shuts the headset layer down so no state carries into later tests.
    ShutdownOculus();

    m_Console->Clear();
    // This build has no war room view, so the command prints one line saying so.
    Execute("toggle_war_room", false);
    lines = PrintedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "toggle_war_room: the war room view is not available");
}
