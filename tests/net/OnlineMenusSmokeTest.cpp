// The whole program on 127.0.0.1, joining a dedicated server through the
// online menus: the game opens the server browser, finds the server in the
// finder (as a LAN row with "Search Only For LAN Games" ticked, or as an
// internet row that the master server program lists), chooses its row,
// runs "Join Selected Server", sees the setup screen and presses Play, and
// ends in the world. The main menu's mouse path is not driven here: the
// menu test hook runs the same menu actions (ui/OnlineMenuTestHook.h).
#include "tests/net/MasterProcess.h"
#include "tests/net/RawPeer.h"
#include "tests/support/GameTree.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/NavMeshTestWorld.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScreenPicture.h"
#include "tests/support/ShippedFiles.h"
#include "tests/support/TempRoot.h"
#include "tests/support/VirtualDisplay.h"
#include "tools/fixtures/FixtureEntitySet.h"
#include "ui/OnlineMenuTestHook.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
    // The height of the flat ground that the navigation cache for both roots is built at.
    const float kGround = 1523.5f;
    const float kNavHalfSize = 400.0f;
    // The LAN search pings ports kLanFirstPort through kLanFirstPort + kLanPorts - 1 (5420 to
    // 5429), so a server meant for the LAN row must listen on one of them.
    const int   kLanFirstPort = 5420;   // the ports the LAN search pings
    const int   kLanPorts = 10;
    // The path the local HTTP server serves; the internet test gives the game and the server its
    // full address as MasterPage.
    const char  kMasterPagePath[] = "/master.txt";

    // Writes the smallest tree the game and the dedicated server load from. It holds one fixture
    // entity type, empty vehicle and mod descriptions, a windowed config with a log file, the
    // caller's Online.xml, a City map with no entities, the shipped terrain vectors and shaders,
    // and the caller's navigation cache. Both roots of a test get the same contents.
    void WriteWorld(TempRoot& root, const std::string& online, const std::string& navigation)
    {
        const std::vector<FixtureEntityType> types = { { 159, "MenuVigilante", "human", 4.0f, 11.0f, 3.0f } };
        for (const FixtureFile& file : MakeFixtureEntityFiles(types))
            root.WriteFile(file.m_Path, file.m_Bytes);
        root.WriteFile("data/VehicleDescriptions.xml", "<VehicleDescriptions></VehicleDescriptions>\n");
        root.WriteFile("data/ModEntityDescriptions.xml", "<EntityDescriptions></EntityDescriptions>\n");
        root.WriteFile("Config.cfg", "gv_windowed 1\ngv_use_logfile 1\ngv_freelook 0\n");
        root.WriteFile("Online.xml", online);
        root.WriteFile("data/maps/City.xml",
                       "<?xml version=\"1.0\"?>\n<SavedWorldState><Header StateName=\"City\"/><Entities/></SavedWorldState>\n");
        root.WriteFile("data/terrain/City_Vectors.svg", ShippedFile("data/terrain/City_Vectors.svg"));
        root.WriteFile("data/cache/NavMeshOutput.dat", navigation);
        for (const char* effect : { "data/shaders/GPUTerrain.shader", "data/shaders/GPUProceduralVirtualTextures.shader",
                                    "data/shaders/Common.fxh", "data/shaders/FogOfWar.fxh" })
            root.WriteFile(effect, ShippedFile(effect));
    }

    // A port of the LAN search's range that no one holds on 127.0.0.1; 0 when all are taken.
    uint16_t FreeLanPort()
    {
        // Tries the ports in order and stops at the first one it can bind on loopback; with 5420
        // and 5421 held, it returns 5422. The probe socket is closed before returning, so the
        // server can bind the same port; the port is only known to be free at the moment of the
        // probe.
        for (int port = kLanFirstPort; port < kLanFirstPort + kLanPorts; ++port)
        {
            const int probe = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
            close(probe);
            if (bound)
                return static_cast<uint16_t>(port);
        }
        return 0;
    }

    uint16_t FreePort()
    {
        // The number is whatever port a CRawPeer reports. The peer is destroyed on return, and the
        // caller hands the number to the master or the dedicated server.
        CRawPeer probe;
        return probe.Port();
    }

    // A program whose output is drained while the test waits.
    class Process
    {
    public:
        // Starts the program in `folder` with the extra environment entries; an empty argument
        // list runs the game itself, while "dedicated <port>" runs a server.
        Process(const std::vector<std::string>& args, const std::string& folder, const std::vector<std::string>& environment)
            : m_Run(StartProgram(args, folder, environment))
        {
        }
        // A process that Drain never saw end is killed and reaped. This way a failed ASSERT, which
        // leaves the test early, never leaves a game or server running. A reaped process is not
        // killed, because its pid may already belong to something else.
        ~Process()
        {
            if (!m_Ended)
            {
                kill(m_Run.pid, SIGKILL);
                waitpid(m_Run.pid, nullptr, 0);
            }
        }
        Process(const Process&) = delete;
        Process& operator=(const Process&) = delete;

        // Waits at most 20 ms for output, then reads until read returns 0 or less; that short wait
        // sets the pace of every WaitFor loop. It then reaps the process without blocking, if it
        // has ended, and remembers that it ended.
        void Drain()
        {
            pollfd fd = { m_Run.outputFd, POLLIN, 0 };
            poll(&fd, 1, 20);
            char buffer[8192];
            ssize_t got;
            while ((got = read(m_Run.outputFd, buffer, sizeof(buffer))) > 0)
                m_Output.append(buffer, size_t(got));
            int status = 0;
            if (!m_Ended && waitpid(m_Run.pid, &status, WNOHANG) == m_Run.pid)
                m_Ended = true;
        }
        // Searches all output gathered so far, so a line stays found once it has been read, even
        // if later output follows it.
        bool Logged(const std::string& text) const { return m_Output.find(text) != std::string::npos; }
        bool Ended() const { return m_Ended; }
        const std::string& Output() const { return m_Output; }

    private:
        ProgramRun  m_Run;
        std::string m_Output;
        bool        m_Ended = false;
    };

    // Checks the condition before anything else and returns true as soon as it holds. Otherwise it
    // drains every listed process and runs `also` on each round, giving up with false once
    // `seconds` have passed.
    bool WaitFor(const std::vector<Process*>& runs, const std::function<bool()>& condition, double seconds,
                 const std::function<void()>& also = {})
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            for (Process* run : runs)
                run->Drain();
            if (also)
                also();
        }
        return true;
    }

    // A picture with the game's screenshot key (F5), kept beside the test's
    // temporary files as `name`; empty when none was written. The game's
    // output is drained meanwhile, and the key pressed again on a slow frame.
    ScreenPicture TakePicture(const VirtualDisplay& display, TempRoot& gameRoot, Process& game, int number,
                              const std::string& name)
    {
        // The game numbers its screenshots itself, so `number` must match the order of pictures
        // taken; the caller passes 0 for the finder and 1 for the world.
        const std::filesystem::path shot = std::filesystem::path(gameRoot.Path()) / "data" / "screenshots" /
                                           ("Skarnhold_Screenshot" + std::to_string(number) + ".bmp");
        bool written = false;
        // Up to three attempts are made. Each one presses F5 until the file exists, then waits up
        // to 60 s until the file reads as a non-empty picture, because the file can exist before
        // it is fully written.
        for (int attempt = 0; attempt < 3 && !written; ++attempt)
            written = PressKey(display.Name(), 0xFFC2 /* F5 */, [&] {
                          game.Drain();
                          return std::filesystem::exists(shot);
                      }) &&
                      ::WaitFor(60, [&] {
                          game.Drain();
                          return !ReadScreenPicture(ReadWhole(shot)).Empty();
                      });
        if (!written)
            return {};
        // A failed copy is ignored: the copy only keeps the picture for a look after the run, and
        // the result is read from the game's own file.
        std::error_code ignored;
        std::filesystem::copy_file(shot, std::filesystem::path(testing::TempDir()) / name,
                                   std::filesystem::copy_options::overwrite_existing, ignored);
        return ReadScreenPicture(ReadWhole(shot));
    }

    // Joins the server on `port` through the menus in the given finder mode
    // and checks each step; `also` drains any other process while waiting.
    void JoinThroughTheMenus(const std::string& mode, uint16_t port, TempRoot& serverRoot, Process& server,
                             TempRoot& gameRoot, const VirtualDisplay& display, const std::function<void()>& also = {})
    {
        // The game gets the X11 driver on the virtual display, a lock path inside its own root,
        // and the menu hook's variable set to "<mode> <port>", for example "lan 5422". The hook
        // runs the menu steps from that value.
        Process game({}, gameRoot.Path(), { "SDL_VIDEODRIVER=x11", "DISPLAY=" + display.Name(),
                                        "SKARNHOLD_LOCK=" + gameRoot.Native("skarnhold.lock"),
                                        std::string(kTestMenuVariable) + "=" + mode + " " + std::to_string(port) });
        const std::string row = "Menu test: the finder lists 127.0.0.1:" + std::to_string(port) + " as a " +
                                (mode == "lan" ? "LAN" : "internet") + " row";
        // Each wait also ends when the game has ended, so a game that quits early does not make
        // the test sit out the full timeout; the checks that follow then decide the result.
        ASSERT_TRUE(WaitFor({ &server, &game }, [&] { return game.Logged(row) || game.Ended(); }, 90, also))
            << game.Output();
        EXPECT_TRUE(game.Logged("Menu test: entering the server browser"));
        // The picture is taken after the row has been logged, while the finder is still on screen.
        const ScreenPicture finder = TakePicture(display, gameRoot, game, 0, "OnlineMenusSmoke_finder_" + mode + ".bmp");
        EXPECT_FALSE(finder.Empty());
        // The server's own log is printed with the game's output, so a refused join shows both
        // sides.
        ASSERT_TRUE(WaitFor({ &server, &game }, [&] {
            return game.Logged("Menu test: the setup screen shows") || game.Ended();
        }, 60, also)) << game.Output() << "\n--- server ---\n" << serverRoot.ReadFile("GameServerLog.txt");
        ASSERT_TRUE(WaitFor({ &server, &game }, [&] { return game.Logged("Menu test: in the world") || game.Ended(); },
                            60, also))
            << game.Output() << "\n--- server ---\n" << serverRoot.ReadFile("GameServerLog.txt");
        const ScreenPicture world = TakePicture(display, gameRoot, game, 1, "OnlineMenusSmoke_world_" + mode + ".bmp");
        EXPECT_FALSE(world.Empty());
        // Different pixels show that the screen moved on from the finder to the world.
        EXPECT_NE(finder.pixels, world.pixels);
        const std::string log = serverRoot.ReadFile("GameServerLog.txt");
        // The server's log has to confirm the join as well, not only the game's hook.
        EXPECT_NE(log.find("has joined the server."), std::string::npos) << log;
    }
}

TEST(OnlineMenusSmoke, TheFinderListsALanServerAndTheMenusJoinIt)
{
    VirtualDisplay display;
    if (display.Name().empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    // The port must come from the LAN search's range, or the finder would never ping it.
    const uint16_t port = FreeLanPort();
    ASSERT_NE(port, 0) << "every port of the LAN search's range is taken";
    const std::string navigation = navtest::MakeFlatNavigationCache(kNavHalfSize, kGround);
    const std::string online = "<Online ServerAddress=\"127.0.0.1\" LanTarget=\"127.0.0.1\"/>\n";
    TempRoot serverRoot, gameRoot;
    WriteWorld(serverRoot, online, navigation);
    WriteWorld(gameRoot, online, navigation);
    // The server is started before the game, so its port is answering by the time the finder
    // searches.
    Process server({ "dedicated", std::to_string(port) }, serverRoot.Path(), {});
    JoinThroughTheMenus("lan", port, serverRoot, server, gameRoot, display);
}

TEST(OnlineMenusSmoke, TheFinderListsTheMasterServersEntryAsAnInternetRowAndTheMenusJoinIt)
{
    VirtualDisplay display;
    if (display.Name().empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    // The master listens on any free port, which Online.xml then names as MasterPort.
    const uint16_t masterPort = FreePort();
    CMasterProcess master(masterPort, {});
    ASSERT_TRUE(master.WaitFor("Master server listening on 127.0.0.1:" + std::to_string(masterPort), 20)) << master.Output();
    CLocalHttpServer page;
    ASSERT_TRUE(page.Started());
    page.SetPage(kMasterPagePath, 200, "127.0.0.1\n");
    const std::string online = "<Online ServerAddress=\"127.0.0.1\" LanTarget=\"127.0.0.1\" MasterPage=\"" +
                               page.Url(kMasterPagePath) + "\" MasterPort=\"" + std::to_string(masterPort) + "\"/>\n";
    const std::string navigation = navtest::MakeFlatNavigationCache(kNavHalfSize, kGround);
    TempRoot serverRoot, gameRoot;
    WriteWorld(serverRoot, online, navigation);
    WriteWorld(gameRoot, online, navigation);
    // Here the server's port need not be in the LAN range, because the game finds it through the
    // master's list.
    const uint16_t port = FreePort();
    Process server({ "dedicated", std::to_string(port) }, serverRoot.Path(), {});
    // Waits up to 75 s for the master to log the server's post, draining the server's output
    // meanwhile. The join starts only after this, so the finder's internet search can list the
    // server.
    ASSERT_TRUE(master.WaitFor("Server 127.0.0.1:" + std::to_string(port) + " posted (", 75, [&] { server.Drain(); }))
        << master.Output();
    // The master's output keeps being drained during the join's waits.
    JoinThroughTheMenus("internet", port, serverRoot, server, gameRoot, display, [&] { master.Drain(); });
}
