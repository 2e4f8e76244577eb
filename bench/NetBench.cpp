// The network layer's speed: BitStream packing beside a plain copy of the
// same bytes, and message round trips between two peers on 127.0.0.1.
#include "platform/net/BitStream.h"
#include "platform/net/RakPeer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
    const int kRecords = 918;   // one entity update's worth of records

    // WriteRecords writes these fields in declaration order, and BM_BitStreamRead reads them back
    // in the same order, so adding a field means changing both.
    struct Record
    {
        uint16_t index, type;
        uint8_t  team;
        int16_t  health;
        float    x, y, z, heading;
        bool     flag;
    };

    std::vector<Record> MakeRecords()
    {
        // For example, i = 5 gives index 5, type 5, team 1, health 95, x 7.5, y 1523.5, z -2.5,
        // heading 0.5 and flag true. Types repeat after 266 records, and health runs from 100 down
        // to 1.
        std::vector<Record> records(kRecords);
        for (int i = 0; i < kRecords; ++i)
            records[i] = { static_cast<uint16_t>(i), static_cast<uint16_t>(i % 266), static_cast<uint8_t>(i % 4),
                           static_cast<int16_t>(100 - i % 100), i * 1.5f, 1523.5f, -i * 0.5f, i * 0.1f, (i & 1) != 0 };
        return records;
    }

    void WriteRecords(BitStream& stream, const std::vector<Record>& records)
    {
        for (const Record& r : records)
        {
            stream.Write(r.index);
            stream.Write(r.type);
            stream.Write(r.team);
            stream.Write(r.health);
            stream.Write(r.x);
            stream.Write(r.y);
            stream.Write(r.z);
            stream.Write(r.heading);
            stream.Write(r.flag);
        }
    }

    void BM_BitStreamWrite(benchmark::State& state)
    {
        std::vector<Record> records = MakeRecords();
        for (auto _ : state)
        {
            // A fresh stream on each iteration puts its buffer growth into the measured time.
            BitStream stream;
            WriteRecords(stream, records);
            benchmark::DoNotOptimize(stream.GetData());
            // Adding to bytes_processed sums the packed size over all iterations.
            state.SetBytesProcessed(state.bytes_processed() + stream.GetNumberOfBytesUsed());
        }
    }
    BENCHMARK(BM_BitStreamWrite);

    void BM_BitStreamRead(benchmark::State& state)
    {
        std::vector<Record> records = MakeRecords();
        BitStream stream;
        WriteRecords(stream, records);
        for (auto _ : state)
        {
            // The stream is written once, before the loop; rewinding it makes every iteration read
            // the same 918 records.
            stream.ResetReadPointer();
            Record r;
            for (int i = 0; i < kRecords; ++i)
            {
                stream.Read(r.index); stream.Read(r.type); stream.Read(r.team); stream.Read(r.health);
                stream.Read(r.x); stream.Read(r.y); stream.Read(r.z); stream.Read(r.heading); stream.Read(r.flag);
                benchmark::DoNotOptimize(r);
            }
            state.SetBytesProcessed(state.bytes_processed() + stream.GetNumberOfBytesUsed());
        }
    }
    BENCHMARK(BM_BitStreamRead);

    // The same bytes as one plain copy: the floor the packing is measured against.
    void BM_PlainCopy(benchmark::State& state)
    {
        std::vector<Record> records = MakeRecords();
        BitStream stream;
        WriteRecords(stream, records);
        // The source holds exactly the bytes the packing produced, so the copy moves the same
        // amount of data.
        std::vector<uint8_t> source(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
        std::vector<uint8_t> target(source.size());
        for (auto _ : state)
        {
            memcpy(target.data(), source.data(), source.size());
            benchmark::DoNotOptimize(target.data());
            // ClobberMemory makes the memcpy's writes count as observable, so the copy is not
            // dropped.
            benchmark::ClobberMemory();
            state.SetBytesProcessed(state.bytes_processed() + source.size());
        }
    }
    BENCHMARK(BM_PlainCopy);

    // One reliable message to the server and its echo back, per iteration.
    void BM_LoopbackRoundTrip(benchmark::State& state)
    {
        RakPeerInterface* server = RakPeerInterface::GetInstance();
        RakPeerInterface* client = RakPeerInterface::GetInstance();
        // Both peers bind port 0 on loopback, so the system picks their ports; the server's port
        // is read back through GetMyBoundAddress.
        SocketDescriptor any(0, "127.0.0.1");
        server->Startup(4, &any, 1);
        server->SetMaximumIncomingConnections(4);
        client->Startup(4, &any, 1);
        SystemAddress serverAddress("127.0.0.1", server->GetMyBoundAddress().GetPort());
        client->Connect("127.0.0.1", serverAddress.GetPort(), nullptr, 0);
        bool connected = false;
        // The loop busy-waits for at most 100000 passes, draining both peers' queues, until the
        // client has seen the acceptance and the server counts a connection.
        for (int i = 0; i < 100000 && !(connected && server->NumberOfConnections() > 0); ++i)
        {
            for (RakPeerInterface* peer : { client, server })
                while (Packet* packet = peer->Receive())
                {
                    // Only the client receives ID_CONNECTION_REQUEST_ACCEPTED; the server's
                    // packets are just freed.
                    connected |= packet->data[0] == ID_CONNECTION_REQUEST_ACCEPTED;
                    peer->DeallocatePacket(packet);
                }
        }
        if (!connected)
        {
            state.SkipWithError("no connection on loopback");
            return;
        }
        // The first byte is the user message id and the remaining 31 bytes are zero.
        const char message[32] = { static_cast<char>(ID_USER_PACKET_ENUM) };
        for (auto _ : state)
        {
            client->Send(message, sizeof(message), HIGH_PRIORITY, RELIABLE_ORDERED, 0, serverAddress, false);
            bool echoed = false;
            // The server echoes every packet it receives back to its sender, while the client
            // waits for one that starts with the user id. After a million spins the iteration ends
            // even without an echo and is still counted.
            for (int spin = 0; spin < 1000000 && !echoed; ++spin)
            {
                if (Packet* packet = server->Receive())
                {
                    server->Send(reinterpret_cast<const char*>(packet->data), static_cast<int>(packet->length), HIGH_PRIORITY,
                                 RELIABLE_ORDERED, 0, packet->systemAddress, false);
                    server->DeallocatePacket(packet);
                }
                if (Packet* packet = client->Receive())
                {
                    echoed = packet->data[0] == ID_USER_PACKET_ENUM;
                    client->DeallocatePacket(packet);
                }
            }
        }
        state.SetItemsProcessed(state.iterations());
        RakPeerInterface::DestroyInstance(client);
        RakPeerInterface::DestroyInstance(server);
    }
    // Most of each round trip is waiting on the network layer rather than CPU work on this thread,
    // so wall-clock time is measured.
    BENCHMARK(BM_LoopbackRoundTrip)->UseRealTime();
}
