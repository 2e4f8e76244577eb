// The game server's cost: the bytes of entity updates that one player gets
// per second with 100, 400 and 900 moving shared entities (soldiers and
// props, sent every 100 ms), and the time of one server frame with 8 and 64
// players connected on 127.0.0.1 (receive, capture, entity updates and the
// scoreboard). Aims: a frame under 16 ms with 8 players, under 50 ms with 64.
#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "net/Server.h"
#include "platform/net/RakPeer.h"
#include "platform/system/Log.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    const int kSoldierType = 2;
    const int kPropType    = 1;

    class CBenchEntity : public CBaseEntity
    {
    public:
        explicit CBenchEntity(int physics) : m_Physics(physics) {}
        int32_t GetPhysicsType() override { return m_Physics; }
        int m_Physics;
    };

    // Log sink that drops every message; Match installs it before starting the server.
    void Quiet(const char*) {}

    // Clearing first keeps a second World from appending duplicates. Index equals the position, so
    // g_EntityDescriptions[type].Index == type, and only type 2 gets kPhysicsHuman.
    void MakeDescriptions()
    {
        g_EntityDescriptions.clear();
        for (int type = 0; type < 8; ++type)
        {
            EntityDescription description;
            description.Identifier = "Type" + std::to_string(type);
            description.PhysicsType = type == kSoldierType ? kPhysicsHuman : kPhysicsProp;
            description.Index = type;
            g_EntityDescriptions.push_back(description);
        }
    }

    // The world: count entities, every third a soldier, placed in slots 0.. .
    struct World
    {
        // Entity i lives in g_pEntities[i] with m_ID i, so count must not exceed that table. The
        // unique_ptr owns the entity and the table only points at it.
        explicit World(int count)
        {
            MakeDescriptions();
            for (int i = 0; i < count; ++i)
            {
                bool soldier = i % 3 == 0;
                auto e = std::make_unique<CBenchEntity>(soldier ? kPhysicsHuman : kPhysicsProp);
                e->m_ID = i;
                e->m_Type = int16_t(soldier ? kSoldierType : kPropType);
                e->m_Health = 100;
                e->m_vPosition = D3DXVECTOR3(float(i), 1523.5f, float(-i));
                g_pEntities[i] = e.get();
                entities.push_back(std::move(e));
            }
        }
        // Uses m_ID as the slot to null each pointer before the entities vector frees the objects.
        ~World()
        {
            for (auto& e : entities)
                g_pEntities[e->m_ID] = nullptr;
        }
        // With step 0.5, entity 0's x goes 0, 0.5, 1.0 over the first two calls, so every pass has
        // changed state to capture.
        void Move(float step)
        {
            for (auto& e : entities)
            {
                e->m_vPosition.x += step;
                e->m_Heading += 1.0f;
                e->m_AnimTimeA = 0.5f;
            }
        }
        std::vector<std::unique_ptr<CBenchEntity>> entities;
    };

    // A server on 127.0.0.1 with players connected and seated in its slots.
    struct Match
    {
        // Port 0 lets the system pick each client's local port. The loop pumps server and clients
        // every millisecond for up to 20 seconds, and carries on even if some peer was never
        // accepted.
        explicit Match(int players)
        {
            sys::SetLogSink(&Quiet);
            server.Start(64, 0, 0, "127.0.0.1");
            for (int i = 0; i < players; ++i)
            {
                RakPeerInterface* peer = RakPeerInterface::GetInstance();
                SocketDescriptor descriptor(0, "127.0.0.1");
                peer->Startup(2, &descriptor, 1);
                peer->Connect("127.0.0.1", uint16_t(server.m_Port), nullptr, 0);
                peers.push_back(peer);
            }
            auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // Both ends must have finished the handshake: a player's address is
            // the one its own peer was told.
            accepted.assign(size_t(players), false);
            while ((server.m_pPeer->NumberOfConnections() < unsigned(players) || !AllAccepted()) &&
                   std::chrono::steady_clock::now() < end)
            {
                server.ReceivePackets();
                Drain();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Seats peer i in slot i and marks the slot used.
            for (int i = 0; i < players; ++i)
            {
                server.m_PlayerAddresses[i] = peers[i]->GetExternalID(UNASSIGNED_SYSTEM_ADDRESS);
                server.m_PlayerInUse[i] = 1;
            }
        }
        ~Match()
        {
            for (RakPeerInterface* peer : peers)
                RakPeerInterface::DestroyInstance(peer);
        }
        // A peer counts as accepted only when a non-empty packet starts with
        // ID_CONNECTION_REQUEST_ACCEPTED; every packet is freed whatever it holds.
        void Drain()
        {
            for (size_t i = 0; i < peers.size(); ++i)
                while (Packet* packet = peers[i]->Receive())
                {
                    if (packet->length > 0 && packet->data[0] == ID_CONNECTION_REQUEST_ACCEPTED && i < accepted.size())
                        accepted[i] = true;
                    peers[i]->DeallocatePacket(packet);
                }
        }
        // An empty vector gives true, so with zero players the wait loop in the constructor does
        // not run at all.
        bool AllAccepted() const
        {
            for (bool a : accepted)
                if (!a)
                    return false;
            return true;
        }
        // Sets every entry of every row of m_SentTimes to -1.0e9, so each pass starts from the
        // same send times whatever the last pass recorded.
        void MakeAllDue()
        {
            for (auto& times : server.m_SentTimes)
                for (double& time : times)
                    time = -1.0e9;
        }
        CServer                        server;
        std::vector<RakPeerInterface*> peers;
        std::vector<bool>              accepted;
    };

    // The statistics for player slot 0 give a running total of user message bytes pushed. Its
    // difference from the last pass is that pass's bytes, read with timing paused along with the
    // receive and drain.
    void BytesPerClientPerSecond(benchmark::State& state)
    {
        auto world = std::make_unique<World>(int(state.range(0)));
        auto match = std::make_unique<Match>(1);
        uint64_t before = 0, bytes = 0, passes = 0;
        RakNetStatistics statistics{};
        for (auto _ : state)
        {
            world->Move(0.5f);
            match->MakeAllDue();
            match->server.CaptureEntityStates();
            match->server.SendNetworkedEntities();
            state.PauseTiming();
            match->server.m_pPeer->GetStatistics(match->server.m_PlayerAddresses[0], &statistics);
            // Only the latest pass is kept: 1,200 bytes in it makes the counter below 12,000.
            bytes = statistics.runningTotal[USER_MESSAGE_BYTES_PUSHED] - before;
            before = statistics.runningTotal[USER_MESSAGE_BYTES_PUSHED];
            ++passes;
            match->server.ReceivePackets();
            match->Drain();
            state.ResumeTiming();
        }
        // One pass every 100 ms: ten passes a second.
        state.counters["bytes_per_client_per_second"] = double(bytes) * 10.0;
        (void)passes;
    }

    // Everything from Move to SendClientNames is timed; only Drain runs paused.
    void ServerFrame(benchmark::State& state)
    {
        auto world = std::make_unique<World>(400);
        auto match = std::make_unique<Match>(int(state.range(0)));
        for (auto _ : state)
        {
            world->Move(0.5f);
            match->MakeAllDue();
            match->server.ReceivePackets();
            match->server.UpdatePlayerDistances();
            match->server.CaptureEntityStates();
            match->server.SendNetworkedEntities();
            match->server.SendClientNames();
            state.PauseTiming();
            match->Drain();
            state.ResumeTiming();
        }
    }
}

// Entity counts, each world served to one player.
BENCHMARK(BytesPerClientPerSecond)->Arg(100)->Arg(400)->Arg(900)->Unit(benchmark::kMillisecond);
// Connected players, over a world of 400 entities.
BENCHMARK(ServerFrame)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);
