#include "program/DedicatedServer.h"

#include "city/WorldStart.h"
#include "engine/CommandLine.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/ServerLog.h"
#include "entities/EntityDescription.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "entities/ServerModelCache.h"
#include "entities/VehicleDefinition.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DXModel.h"
#include "city/Traffic.h"
#include "city/TrafficLights.h"
#include "net/OnlineSettings.h"
#include "net/QueryResponder.h"
#include "net/Server.h"
#include "net/ServerConsole.h"
#include "physics/Havok.h"
#include "physics/NavMesh.h"
#include "platform/system/Paths.h"
#include "terrain/GPUFoliage.h"
#include "terrain/TerrainFrame.h"
#include "world/Campaign.h"
#include "world/GameWorld.h"
#include "world/SavedWorldState.h"
#include "world/WeaponDefinition.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{
    const int kDedicatedMaxPlayers = 64;
    const int kFrameWaitMs         = 5;
    const int kFailedExitCode      = 2;
    const unsigned kGoodbyeWaitMs  = 500;
    const double kFrameUnitMs      = 33.33333206176758;   // the frame step is 1 at 30 frames a second

    volatile sig_atomic_t g_StopRequested = 0;

    void RequestStop(int)
    {
        g_StopRequested = 1;
    }

    void InstallSignalHandlers()
    {
        struct sigaction action = {};
        action.sa_handler = &RequestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        signal(SIGPIPE, SIG_IGN);
    }

    // The port argument: a number 1..65535, or -1 (none given) for the
    // random port; 0 when the word is not a port.
    int ParsePort(int argc, char** argv)
    {
        if (argc < 3)
            return -1;
        char* end = nullptr;
        long port = strtol(argv[2], &end, 10);
        return end != argv[2] && *end == '\0' && port >= 1 && port <= 65535 ? int(port) : 0;
    }

    // Reads what standard input has; runs each whole line on the server.
    class COperatorInput
    {
    public:
        // Waits up to the time for input; false once standard input has ended.
        void Poll(CServer& server, int waitMs)
        {
            if (m_Ended)
            {
                poll(nullptr, 0, waitMs);
                return;
            }
            struct pollfd in = { STDIN_FILENO, POLLIN, 0 };
            if (poll(&in, 1, waitMs) <= 0 || (in.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                return;
            char buffer[512];
            ssize_t got = read(STDIN_FILENO, buffer, sizeof(buffer));
            if (got <= 0)
            {
                if (got == 0 || errno != EINTR)
                {
                    m_Ended = true;
                    WriteGameServerLog("Standard input has ended; the server keeps running.");
                }
                return;
            }
            m_Pending.append(buffer, size_t(got));
            RunWholeLines(server);
        }

    private:
        void RunWholeLines(CServer& server)
        {
            size_t end;
            while ((end = m_Pending.find('\n')) != std::string::npos)
            {
                std::string line = m_Pending.substr(0, end);
                m_Pending.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (line.size() > 511)
                    line.resize(511);
                std::string word = line.substr(0, line.find(' '));
                if (!line.empty())
                    server.ExecuteConsoleCommand(line.c_str(), word.c_str(), false, false);
            }
            if (m_Pending.size() > 4096)
                m_Pending.clear();   // a line without an end is not a command
        }

        std::string m_Pending;
        bool        m_Ended = false;
    };

    void LoadWorldTables()
    {
        CreateNavMesh();
        InitEntityTables();
        InitWeaponTable();
        LoadEntityDescriptions(&g_Engine, kEntityDescriptionsPath);
        LoadEntityDescriptions(&g_Engine, kModEntityDescriptionsPath);
        // No models load without a device: the entities' sizes, heights and
        // joints come from the cache the game writes when it loads them.
        LoadServerModelCache();
    }

    // The server's terrain is its heights and tables: no device, no texture.
    void StartServerTerrain(SavedWorldState state)
    {
        if (LoadWorldStateTables(state.BinaryWorldFile.FileName.c_str()))
            g_Console.Printf("LOADED all binary world data!");
        else
            g_Console.Printf("ERROR! Failed to load binary world data!");
    }

    bool IsVehiclePhysicsType(int32_t physics)
    {
        return (physics >= kPhysicsTreaded && physics <= kPhysicsWatercraft) || physics == kPhysicsZeppelin;
    }

    // The first level of one model, built without a device and without
    // textures; null, logged, when it cannot be read or built.
    CD3DSkinnedMesh* LoadServerModel(const char* path)
    {
        auto* model = new CMS3DXModel;
        if (!model->LoadFile(path))
        {
            WriteGameServerLog("ERROR! Unable to read vehicle model '%s'; that vehicle cannot be driven here.", path);
            delete model;
            return nullptr;
        }
        auto* mesh = new CD3DSkinnedMesh;
        if (FAILED(mesh->CreateFromMS3DXFile(model, nullptr, -1, 0, 0)))
        {
            WriteGameServerLog("ERROR! Unable to build vehicle model '%s'; that vehicle cannot be driven here.", path);
            mesh->Release();
            delete mesh;
            return nullptr;
        }
        return mesh;
    }

    // A vehicle's physics is built from its model's shape and wheel joints,
    // which the model cache does not hold: the vehicle types' models load
    // here (before the vehicle definitions, which take their wheels from
    // the joints), so that players can drive on this server.
    void LoadServerVehicleModels()
    {
        int loaded = 0;
        const int32_t types = std::min(kMaxEntityTypes, static_cast<int32_t>(g_EntityDescriptions.size()));
        for (int32_t type = 0; type < types; ++type)
        {
            const EntityDescription& description = g_EntityDescriptions[static_cast<size_t>(type)];
            if (!IsVehiclePhysicsType(description.PhysicsType) || pEntityModels[type][0] != nullptr)
                continue;
            const std::string path = description.ModelPath + "_LOD0.ms3d";
            if (!sys::FileExists(path.c_str()))
                continue;
            pEntityModels[type][0] = LoadServerModel(path.c_str());
            loaded += pEntityModels[type][0] != nullptr;
        }
        WriteGameServerLog("Loaded %d vehicle models for the vehicles' physics.", loaded);
    }

    // What every world the server starts needs once: the physics world and
    // the vehicles, and a terrain of heights and tables without a device.
    void PrepareServerWorld()
    {
        g_CityWorldServices.m_pfnInitGPUTerrain = &StartServerTerrain;
        CHavok::Init();
        LoadServerVehicleModels();
        LoadVehicleDefinitions(&g_Engine);
    }

    // The first game: the world start forced (the saved world, the terrain's
    // tables, the city, its entities and the navigation mesh). A world that
    // does not start is reported; the server still takes players.
    void StartServerGame(CServer& server)
    {
        WriteGameServerLog("Dedicated server starting the world...");
        server.StartGame();
        if (IsWorldStarted())
            WriteGameServerLog("Dedicated server world started (%d entities).", CountEntities());
        else
            WriteGameServerLog("ERROR! The dedicated server's world did not start; see the log.");
    }

    void StopServerWorld()
    {
        RemoveAllEntities();
        CHavok::Shutdown();
        DeleteNavMesh();
        ReleaseEntityModels();
    }

    void StartQueryResponder(A2SResponder& responder)
    {
        const char* address = g_OnlineSettings.m_QueryAddress;
        if (!responder.StartA2SServer(g_OnlineSettings.m_QueryPort, address[0] != '\0' ? address : nullptr))
            WriteGameServerLog("The query responder did not start; the server runs without it.");
    }

    void AnswerQueries(A2SResponder& responder, const CServer& server)
    {
        QueryServerInfo info = { server.m_ServerName, uint8_t(server.m_PlayerCount), uint8_t(server.m_MaxPlayers) };
        responder.AnswerA2SQuery(info);
    }
}

DedicatedArguments ParseDedicatedArguments(int argc, char** argv)
{
    DedicatedArguments arguments;
    arguments.port = ParsePort(argc, argv);
    if (arguments.port == 0)
        return arguments;
    arguments.configFile = argc > 3 ? argv[3] : nullptr;
    arguments.rotationFile = argc > 4 ? argv[4] : nullptr;
    return arguments;
}

namespace
{
    // A soldier that a player controls moves as its player's game reports
    // it; the server's own update (its computer control and body) would
    // pull it away between reports. Vehicles run here on their drivers' input.
    bool IsPlayersOwnSoldier(int slot)
    {
        if (g_pServer == nullptr || slot >= kSharedEntitySlots || g_pServer->GetPlayerSlotByEntity(slot) == -1)
            return false;
        return g_pEntities[slot]->GetPhysicsType() == kPhysicsHuman;
    }

    void UpdateServerEntities()
    {
        g_EntityFrameBudgets = EntityFrameBudgets();
        for (int slot = 0; slot < kMaxEntities; ++slot)
        {
            CBaseEntity*& entity = g_pEntities[slot];
            if (entity == nullptr || IsPlayersOwnSoldier(slot))
                continue;
            entity->UpdateCommon();
            if (entity != nullptr)
                entity->Update(0, 0);
            if (entity != nullptr)
                entity->WatchPhysicsBodies();
        }
        ProcessEntityRemovals();
    }

    // The foliage bodies follow the players' soldiers, the server having no
    // camera: a slice of the markers a step, all of them when a new set was
    // loaded (they come with distance 0, which would count them all near).
    void RefreshServerFoliageDistances()
    {
        static int s_RefreshedCount = -1;
        D3DXVECTOR3 players[kSharedEntitySlots];
        int count = 0;
        for (int slot = 0; slot < kSharedEntitySlots && g_pServer != nullptr; ++slot)
            if (g_pEntities[slot] != nullptr && g_pServer->GetPlayerSlotByEntity(slot) != -1)
                players[count++] = g_pEntities[slot]->m_vPosition;
        int markers = std::max(1, int(float(g_FoliageMarkerCount) * gv_foliage_percent_update_per_frame));
        if (g_FoliageMarkerCount != s_RefreshedCount)
            markers = kMaxFoliageMarkers;
        s_RefreshedCount = g_FoliageMarkerCount;
        UpdateFoliageMarkerDistancesFrom(markers, players, count);
    }
}

void StepServerWorld(double now)
{
    static double s_LastStep = now;
    g_FrameStep = (now - s_LastStep) / kFrameUnitMs;
    s_LastStep = now;
    RefreshServerFoliageDistances();
    CHavok::StepWorld();
    g_GameWorld.Update();
    UpdateCityTraffic();
    UpdateTrafficLights();
    UpdateObjectiveNamesTimer();
    UpdateServerEntities();
}

bool IsDedicatedServerCommand(int argc, char** argv)
{
    if (argc < 2 || strcmp(argv[1], "dedicated") != 0)
        return false;
    std::string commandLine;
    for (int i = 0; i < argc; ++i)
        commandLine += std::string(i > 0 ? " " : "") + argv[i];
    LaunchSwitches switches;
    ParseLaunchSwitches(commandLine.c_str(), &switches);
    return switches.mode == LaunchMode::Game;
}

int RunDedicatedServer(int argc, char** argv)
{
    InstallSignalHandlers();
    g_bDedicatedServer = 1;
    DedicatedArguments arguments = ParseDedicatedArguments(argc, argv);
    std::string switches = "dedicated";
    for (int i = 2; i < argc && i < 5; ++i)
        switches += std::string(" ") + argv[i];
    WriteGameServerLog("Dedicated server starting (switches: %s)", switches.c_str());
    if (arguments.port == 0)
    {
        WriteGameServerLog("ERROR! '%s' is no port (1 to 65535).", argv[2]);
        return kFailedExitCode;
    }
    ReadOnlineSettings();
    LoadWorldTables();
    PrepareServerWorld();
    auto server = std::make_unique<CServer>();
    g_pServer = server.get();
    if (!server->Start(kDedicatedMaxPlayers, arguments.port, 1,
                       g_OnlineSettings.m_ServerAddress[0] != '\0' ? g_OnlineSettings.m_ServerAddress : nullptr))
    {
        g_pServer = nullptr;
        StopServerWorld();
        return kFailedExitCode;
    }
    if (arguments.configFile != nullptr)
        CServer::ExecuteConfigFile(server.get(), arguments.configFile);
    if (arguments.rotationFile != nullptr)
        server->LoadMapRotation(arguments.rotationFile);
    StartServerGame(*server);
    A2SResponder responder;
    StartQueryResponder(responder);
    WriteGameServerLog("Dedicated server listening on port %d for %d players.", server->m_Port, kDedicatedMaxPlayers);
    server->StartSteam();
    COperatorInput input;
    double lastWorldStep = -kFrameUnitMs;
    while (!g_StopRequested)
    {
        double now = GetTimerTime();
        server->Frame(now);
        if (!g_ServerRoundOver && now - lastWorldStep >= kFrameUnitMs)
        {
            lastWorldStep = now;
            StepServerWorld(now);
        }
        AnswerQueries(responder, *server);
        input.Poll(*server, kFrameWaitMs);
    }
    WriteGameServerLog("Dedicated server stopping.");
    responder.CloseA2SServer(true);
    server->BroadcastNotification("The server is shutting down.", 50, 1.0f, 1.0f, 1.0f, 1.0f);
    server->ShutdownSteam();
    server->Shutdown(kGoodbyeWaitMs);   // the far ends confirm, so the notice arrives
    g_pServer = nullptr;
    StopServerWorld();
    g_bDedicatedServer = 0;
    return 0;
}
