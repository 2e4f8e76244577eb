// The whole program three times on 127.0.0.1: a dedicated server and two
// games that join it through the join hook, each in a data root of its own
// with the same entity types, saved world, road plan and navigation cache.
// The second game joins once the first is in the world, says a line, buys a
// pistol, drops it (the pistol then lies in the shared world beside it),
// picks it up again, gets into the car beside it, drives, gets out, walks,
// speaks in the world and leaves; the first sees the seat taken and freed,
// the car and the soldier move, gets the chat line and the speech under the
// second's soldier, and is told it left.
#include "net/TestJoinHook.h"
#include "physics/NavMesh.h"
#include "physics/NavMeshSetFile.h"
#include "physics/TileNavMesh.h"
#include "tests/net/QueryClient.h"
#include "tests/net/RawPeer.h"
#include "tests/support/NavMeshTestWorld.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ShippedFiles.h"
#include "tests/support/TempRoot.h"
#include "tests/support/VirtualDisplay.h"
#include "tools/fixtures/FixtureEntitySet.h"
#include "world/WeaponDefinition.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
    const float kGround = 1523.5f;
    const float kNavHalfSize = 400.0f;   // the walkable square around the spawn points
    const int   kPistolPickUp = 202;     // the pick-up of the P22 pistol
    const int   kCarType = 175;          // a drivable car, "Car" as the vehicle file's first row names it
    const char  kSpeech[] = "Over here";
    // The server places a joining player within 3 units of this point (a
    // world without headquarters); the car stands beside it, within the
    // reach at which a soldier may get in.
    const float kSpawnX = 52.6f, kSpawnZ = 214.7f;
    const float kCarOffsetX = 20.0f;
    const int   kCarSlot = 10;                   // a slot the server shares with its players
    const float kHumanScale = 0.405f, kOtherScale = 0.225f;   // model units to world units

    const std::vector<FixtureEntityType>& MatchTypes()
    {
        static const std::vector<FixtureEntityType> types = { { 159, "MatchVigilante", "human", 4.0f, 11.0f, 3.0f },
                                                              { kCarType, "Car", "vehicle", 18.0f, 7.0f, 36.0f },
                                                              { kPistolPickUp, "MatchPistol", "prop", 3.0f, 1.0f, 3.0f } };
        return types;
    }

    // The demo tree's first vehicle row, the car.
    std::string CarVehicleFile()
    {
        const std::string all = ShippedFile("data/VehicleDescriptions.xml");
        const size_t begin = all.find("<Vehicle\n");
        const size_t end = all.find("/>", begin);
        if (begin == std::string::npos || end == std::string::npos)
            return std::string();
        return "<?xml version=\"1.0\" ?>\n<VehicleSet>\n    " + all.substr(begin, end + 2 - begin) + "\n</VehicleSet>\n";
    }

    // The dedicated server loads no models: its sizes come from the cache
    // the game writes when it loads them. Written here from the fixture
    // boxes as the model loader measures them (the radius of the box's
    // bounding sphere and its top, in model units; no joints), so that the
    // server holds pick-ups and vehicle entry to the same reach as a game.
    void WriteServerModelCache(TempRoot& root)
    {
        for (const FixtureEntityType& type : MatchTypes())
        {
            const float scale = strcmp(type.m_Physics, "human") == 0 ? kHumanScale : kOtherScale;
            const float w = type.m_Width / scale, h = type.m_Height / scale, l = type.m_Length / scale;
            const float values[2] = { 0.5f * sqrtf(w * w + h * h + l * l), h };
            const int32_t joints = 0;
            std::string bytes(reinterpret_cast<const char*>(values), sizeof(values));
            bytes.append(reinterpret_cast<const char*>(&joints), sizeof(joints));
            root.WriteFile("data/cache/entity_" + std::to_string(type.m_Type) + ".server_model", bytes);
        }
    }

    void WriteWorld(TempRoot& root, const std::string& navigation, const std::string& plan)
    {
        for (const FixtureFile& file : MakeFixtureEntityFiles(MatchTypes()))
            root.WriteFile(file.m_Path, file.m_Bytes);
        // The join compares the digests of all three description files.
        root.WriteFile("data/VehicleDescriptions.xml", CarVehicleFile());
        root.WriteFile("data/ModEntityDescriptions.xml", "<EntityDescriptions></EntityDescriptions>\n");
        root.WriteFile("Config.cfg", "gv_windowed 1\ngv_use_logfile 1\ngv_freelook 0\n");
        root.WriteFile("Online.xml", "<Online ServerAddress=\"127.0.0.1\" LanTarget=\"127.0.0.1\"/>\n");
        char car[256];
        snprintf(car, sizeof(car), "<Car ID=\"%d\" PositionX=\"%.1f\" PositionY=\"%.1f\" PositionZ=\"%.1f\" QuatW=\"1\"/>",
                 kCarSlot, kSpawnX + kCarOffsetX, kGround, kSpawnZ);
        root.WriteFile("data/maps/City.xml", std::string("<?xml version=\"1.0\"?>\n<SavedWorldState><Header StateName=\"City\"/>"
                                                         "<EntityList>") + car + "</EntityList></SavedWorldState>\n");
        root.WriteFile("data/terrain/City_Vectors.svg", plan);
        root.WriteFile("data/cache/NavMeshOutput.dat", navigation);
        for (const char* effect : { "data/shaders/GPUTerrain.shader", "data/shaders/GPUProceduralVirtualTextures.shader",
                                    "data/shaders/Common.fxh", "data/shaders/FogOfWar.fxh" })
            root.WriteFile(effect, ShippedFile(effect));
    }

    // Several programs at once: their outputs drained together, so that no
    // program blocks on a full pipe while the test waits for another.
    class Programs
    {
    public:
        size_t Start(const std::vector<std::string>& args, const std::string& folder,
                     const std::vector<std::string>& environment, bool withInput = false)
        {
            m_Runs.push_back(StartProgram(args, folder, environment, withInput));
            m_Outputs.emplace_back();
            m_Exits.push_back(-2);
            return m_Runs.size() - 1;
        }

        // Drains until the condition holds or the seconds run out.
        bool WaitFor(const std::function<bool()>& condition, double seconds)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            while (!condition())
            {
                if (std::chrono::steady_clock::now() > end)
                    return false;
                Drain();
            }
            return true;
        }

        bool Ended(size_t i) const { return m_Exits[i] != -2; }
        int Exit(size_t i) const { return m_Exits[i]; }
        const std::string& Output(size_t i) const { return m_Outputs[i]; }
        bool Logged(size_t i, const std::string& text) const { return m_Outputs[i].find(text) != std::string::npos; }
        void Signal(size_t i, int signal) { kill(m_Runs[i].pid, signal); }
        bool Type(size_t i, const std::string& line) { return SendProgramInput(m_Runs[i], line + "\n"); }

        ~Programs()
        {
            for (size_t i = 0; i < m_Runs.size(); ++i)
                if (!Ended(i))
                {
                    kill(m_Runs[i].pid, SIGKILL);
                    waitpid(m_Runs[i].pid, nullptr, 0);
                }
        }

    private:
        void Drain()
        {
            std::vector<pollfd> fds;
            for (const ProgramRun& run : m_Runs)
                fds.push_back(pollfd{ run.outputFd, POLLIN, 0 });
            poll(fds.data(), fds.size(), 50);
            for (size_t i = 0; i < m_Runs.size(); ++i)
            {
                char buffer[8192];
                ssize_t got;
                while ((got = read(m_Runs[i].outputFd, buffer, sizeof(buffer))) > 0)
                    m_Outputs[i].append(buffer, size_t(got));
                int status = 0;
                if (!Ended(i) && waitpid(m_Runs[i].pid, &status, WNOHANG) == m_Runs[i].pid)
                    m_Exits[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }

        std::vector<ProgramRun>  m_Runs;
        std::vector<std::string> m_Outputs;
        std::vector<int>         m_Exits;
    };

    uint16_t FreePort()
    {
        CRawPeer probe;
        return probe.Port();
    }
}

TEST(OnlineMatchSmoke, TwoGamesJoinADedicatedServerSeeEachOtherMoveAndChat)
{
    // A display each, so that each game's window has the keyboard.
    VirtualDisplay displays[2];
    if (displays[0].Name().empty() || displays[1].Name().empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    const std::string navigation = navtest::MakeFlatNavigationCache(kNavHalfSize, kGround);
    TempRoot server, first, second;
    ASSERT_FALSE(navigation.empty());
    const std::string plan = ShippedFile("data/terrain/City_Vectors.svg");
    ASSERT_FALSE(plan.empty());
    for (TempRoot* root : { &server, &first, &second })
        WriteWorld(*root, navigation, plan);
    WriteServerModelCache(server);
    const uint16_t port = FreePort();
    const std::string target = "127.0.0.1:" + std::to_string(port);
    const auto game = [&](TempRoot& root, const VirtualDisplay& display, const std::string& join, bool walk) {
        std::vector<std::string> environment = { "SDL_VIDEODRIVER=x11", "DISPLAY=" + display.Name(),
                                                 "SKARNHOLD_LOCK=" + root.Native("skarnhold.lock"),
                                                 std::string(kTestJoinVariable) + "=" + join };
        // The walk comes after the vehicle's steps, so that the soldier
        // still stands beside the car when it asks to get in.
        if (walk)
            environment.push_back(std::string(kTestRequestsVariable) + "=buy " + std::to_string(kPistolPickUp) +
                                  "; drop; pickup; enter; drive; leave; walk; speak " + kSpeech);
        return environment;
    };

    Programs programs;
    const size_t host = programs.Start({ "dedicated", std::to_string(port) }, server.Path(), {});
    const size_t a = programs.Start({}, first.Path(), game(first, displays[0], target + " 120", false));
    ASSERT_TRUE(programs.WaitFor([&] { return programs.Logged(a, "Test join: in the world as entity") || programs.Ended(a); }, 40))
        << programs.Output(a) << "\n--- server ---\n" << server.ReadFile("GameServerLog.txt");
    ASSERT_FALSE(programs.Ended(a)) << programs.Output(a);
    const size_t b = programs.Start({}, second.Path(), game(second, displays[1], target + " 36 Hello from the second", true));
    EXPECT_TRUE(programs.WaitFor([&] { return programs.Ended(b); }, 100)) << programs.Output(b);
    // The first is told that the second left (both play under the persona
    // name of the machine's user, so the second's is made unique with "(1)");
    // then the server ends, which ends the first's connection and so its join.
    EXPECT_TRUE(programs.WaitFor([&] { return programs.Logged(a, "(1) has disconnected"); }, 15));
    programs.Signal(host, SIGTERM);
    EXPECT_TRUE(programs.WaitFor([&] { return programs.Ended(host) && programs.Ended(a); }, 30)) << programs.Output(a);
    const std::string& seen = programs.Output(a);
    EXPECT_EQ(programs.Exit(a), 0) << seen;
    EXPECT_EQ(programs.Exit(b), 0) << programs.Output(b);
    EXPECT_EQ(programs.Exit(host), 0) << programs.Output(host);
    EXPECT_TRUE(programs.Logged(b, "Test join: in the world as entity")) << programs.Output(b);
    EXPECT_TRUE(programs.Logged(b, "Test join: walked from ")) << programs.Output(b);
    EXPECT_NE(seen.find("Hello from the second"), std::string::npos) << seen;
    int shared = -1, moved = -1, chat = -1;
    EXPECT_NE(seen.find("Test join: entity "), std::string::npos) << seen;
    const size_t summary = seen.rfind("Test join: ");
    ASSERT_NE(summary, std::string::npos) << seen;
    EXPECT_EQ(sscanf(seen.c_str() + summary, "Test join: %d shared entities, %d moved, %d chat lines", &shared, &moved, &chat), 3);
    // Its own soldier; the server's world is populated for the open-city
    // round it announces, which places no shared unit in this empty world.
    EXPECT_GE(shared, 1);
    EXPECT_GE(moved, 1);
    EXPECT_GE(chat, 1);
    const std::string log = server.ReadFile("GameServerLog.txt");
    EXPECT_NE(log.find("Dedicated server world started"), std::string::npos) << log;
    size_t joins = 0;
    for (size_t at = log.find("has joined the server."); at != std::string::npos; at = log.find("has joined the server.", at + 1))
        ++joins;
    EXPECT_EQ(joins, 2u) << log;
    EXPECT_NE(log.find("has disconnected"), std::string::npos) << log;

    // The second's requests: the pistol bought at its price, dropped where
    // the second finds it among the shared entities and picked up again
    // (the server's sizes come from the model cache the test wrote), the car
    // entered and left (the first sees the seat come and go), and its speech
    // shown under its soldier in the first game.
    InitWeaponTable();
    const WeaponDefinition& pistol = g_WeaponTable[WEAPON_P22_PISTOL];
    const std::string& own = programs.Output(b);
    int cashBefore = -1, cashAfter = -1, weapon = -1, entity = -1, item = -1;
    const size_t bought = own.find("Test join: step 'buy ");
    const size_t dropped = own.find("Test join: step 'drop'");
    ASSERT_NE(bought, std::string::npos) << own;
    ASSERT_NE(dropped, std::string::npos) << own;
    EXPECT_EQ(sscanf(own.c_str() + bought, "Test join: step 'buy %*d', cash %d", &cashBefore), 1);
    EXPECT_EQ(sscanf(own.c_str() + dropped, "Test join: step 'drop', cash %d, weapon %d", &cashAfter, &weapon), 2);
    EXPECT_EQ(cashBefore - cashAfter, int(pistol.m_Price)) << own;
    EXPECT_EQ(weapon, WEAPON_P22_PISTOL) << own;
    EXPECT_NE(log.find("wants to purchase item 'P22 Pistol'"), std::string::npos) << log;
    const size_t picking = own.find("Test join: picking up entity ");
    ASSERT_NE(picking, std::string::npos) << own;
    EXPECT_EQ(sscanf(own.c_str() + picking, "Test join: picking up entity %d", &item), 1);
    EXPECT_NE(item, -1) << own;
    EXPECT_TRUE(programs.Logged(host, "importing ammo from " + std::to_string(item) + ".")) << programs.Output(host);
    EXPECT_EQ(log.find("refused: out of reach"), std::string::npos) << log;
    EXPECT_NE(own.find("Test join: requests done"), std::string::npos) << own;
    const size_t entered = own.find("Test join: in the world as entity ");
    ASSERT_NE(entered, std::string::npos);
    ASSERT_EQ(sscanf(own.c_str() + entered, "Test join: in the world as entity %d", &entity), 1);
    const std::string heard = "Test join: entity " + std::to_string(entity) + " says '" + kSpeech + "'";
    EXPECT_NE(seen.find(heard), std::string::npos) << seen;

    // The car: the server builds its physics from the model it loads for
    // its vehicles (without it, it logged a missing chassis every frame),
    // seats the second in it, drives it by the input the second reports,
    // and the first sees the seat in the seat table the server sends, the
    // car move, and the seat freed.
    EXPECT_NE(log.find("Loaded 1 vehicle models for the vehicles' physics."), std::string::npos) << log;
    EXPECT_FALSE(programs.Logged(host, "No chassis model")) << programs.Output(host);
    EXPECT_TRUE(programs.Logged(b, "Test join: entering vehicle " + std::to_string(kCarSlot))) << own;
    const std::string seated = "Test join: entity " + std::to_string(entity) + " sits in vehicle " + std::to_string(kCarSlot);
    const std::string freed = "Test join: entity " + std::to_string(entity) + " left vehicle " + std::to_string(kCarSlot);
    ASSERT_NE(seen.find(seated), std::string::npos) << seen;
    EXPECT_NE(seen.find("Test join: vehicle " + std::to_string(kCarSlot) + " moved"), std::string::npos)
        << seen << "\n--- second ---\n" << own;
    EXPECT_NE(seen.find(freed, seen.find(seated)), std::string::npos) << seen;
    // Neither game refuses its soldiers' states frame after frame.
    EXPECT_FALSE(programs.Logged(a, "Refused parts of the network state")) << seen;
    EXPECT_FALSE(programs.Logged(b, "Refused parts of the network state")) << own;
}

// The real server with a configuration (a name, a victory score, a comment
// and a plain chat line) and a rotation, and one game that joined through
// the join hook: a query from the test gets a challenge, then the name and
// one player; the operator's next_map brings the game the game over and,
// 20 s later, the start of the rotation's next server number; kick with a
// fragment of the game's name brings it the kick text and ends its
// connection (and so its join, with 0).
TEST(OnlineMatchSmoke, TheOperatorsNextMapAndKickReachAJoinedGame)
{
    signal(SIGPIPE, SIG_IGN);
    VirtualDisplay display;
    if (display.Name().empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    const std::string navigation = navtest::MakeFlatNavigationCache(kNavHalfSize, kGround);
    const std::string plan = ShippedFile("data/terrain/City_Vectors.svg");
    ASSERT_FALSE(navigation.empty());
    ASSERT_FALSE(plan.empty());
    TempRoot server, player;
    for (TempRoot* root : { &server, &player })
        WriteWorld(*root, navigation, plan);
    const uint16_t queryPort = FreeUdpPort();
    server.WriteFile("Online.xml", "<Online ServerAddress=\"127.0.0.1\" LanTarget=\"127.0.0.1\" QueryAddress=\"127.0.0.1\" "
                                   "QueryPort=\"" + std::to_string(queryPort) + "\"/>\n");
    server.WriteFile("server.cfg", "name Rotation Test Server\nset_victory_score 250\n// a comment\nHello from the config\n");
    server.WriteFile("rotation.txt", "3 0 2\n1 0 1\n2 0 0\n");
    const uint16_t port = FreePort();
    Programs programs;
    const size_t host = programs.Start({ "dedicated", std::to_string(port), "server.cfg", "rotation.txt" }, server.Path(), {}, true);
    const size_t game = programs.Start({}, player.Path(),
                                       { "SDL_VIDEODRIVER=x11", "DISPLAY=" + display.Name(),
                                         "SKARNHOLD_LOCK=" + player.Native("skarnhold.lock"),
                                         std::string(kTestJoinVariable) + "=127.0.0.1:" + std::to_string(port) + " 150" });
    ASSERT_TRUE(programs.WaitFor([&] { return programs.Logged(game, "Test join: in the world as entity") || programs.Ended(game); }, 60))
        << programs.Output(game) << "\n--- server ---\n" << server.ReadFile("GameServerLog.txt");

    // The query: a challenge first, then the configured name and one player.
    std::vector<uint8_t> request = InformationRequest();
    const int querySocket = QuerySocket(queryPort);
    const std::vector<uint8_t> challenge = Query(querySocket, request);
    ASSERT_EQ(challenge.size(), 9u);
    EXPECT_EQ(challenge[4], 'A');
    request.insert(request.end(), challenge.begin() + 5, challenge.end());
    const std::vector<uint8_t> information = Query(querySocket, request);
    close(querySocket);
    ASSERT_GT(information.size(), 6u);
    EXPECT_EQ(information[4], 'I');
    EXPECT_TRUE(Holds(information, std::string("Rotation Test Server") + '\0'));
    const std::string afterGame = std::string("Skarnhold") + '\0' + "\x39\x05";
    const auto players = std::search(information.begin(), information.end(), afterGame.begin(), afterGame.end());
    ASSERT_NE(players, information.end());
    EXPECT_EQ(*(players + long(afterGame.size())), 1);

    ASSERT_TRUE(programs.Type(host, "next_map"));
    EXPECT_TRUE(programs.WaitFor([&] { return programs.Logged(game, "<Client> Game Over! 'Switching to next map...'"); }, 15))
        << programs.Output(game);
    EXPECT_TRUE(programs.WaitFor([&] { return programs.Logged(game, "Starting online game...[SERVER 'Rotation Test Server'(1)"); }, 40))
        << programs.Output(game);

    // The game plays under the machine's user name; a fragment of it.
    const std::string& seen = programs.Output(game);
    const size_t named = seen.find("Steam Initialized - Name: ");
    ASSERT_NE(named, std::string::npos) << seen;
    const std::string fragment = seen.substr(named + strlen("Steam Initialized - Name: "), 2);
    ASSERT_TRUE(programs.Type(host, "kick " + fragment));
    EXPECT_TRUE(programs.WaitFor([&] { return programs.Ended(game); }, 40)) << programs.Output(game);
    EXPECT_TRUE(programs.Logged(game, "Kicked from server by admin!")) << programs.Output(game);
    EXPECT_EQ(programs.Exit(game), 0) << programs.Output(game);
    programs.Signal(host, SIGTERM);
    EXPECT_TRUE(programs.WaitFor([&] { return programs.Ended(host); }, 30));
    EXPECT_EQ(programs.Exit(host), 0) << programs.Output(host);
    const std::string log = server.ReadFile("GameServerLog.txt");
    for (const char* line : { "has joined the server.", "Successfully executed server config file 'server.cfg', 4 lines!",
                              "@SERVER: Hello from the config", "Victory score changed to: '250'" })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}
