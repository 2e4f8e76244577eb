// The master server's list at its cap of 4096 servers, each with the nine
// rules a game server posts: reading a list message into an empty list,
// merging it into a list that holds the same servers, sorting by a rule (in
// random order, and again when already sorted, the first-element pivot's
// worst case), and the master program's answer to a list request.
#include "net/MasterCommon.h"
#include "platform/net/BitStream.h"
#include "tools/master/MasterServer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
    const int kServers = kMaxServerListEntries;

    // Each server gets nine rules; Players scatters over 0 to 63 by index, e.g. server 1 gets 7919
    // % 64 = 47, so the sort sees mixed values, and GamePort matches the address port.
    void FillRules(GameServerEntry& entry, int i)
    {
        entry.SetRule("Game name", ("Skarnhold Server #" + std::to_string(i)).c_str(), 0);
        entry.SetRule("Players", nullptr, (i * 7919) % 64);
        entry.SetRule("Status", nullptr, 3);
        entry.SetRule("GamePort", nullptr, 1024 + i);
        entry.SetRule("Version", nullptr, 13);
        entry.SetRule("MaxPlayers", nullptr, 64);
        entry.SetRule("Game type", "City1000", 0);
        entry.SetRule("Gameplay type", "Open City", 0);
        entry.SetRule("ScoreString", "[ Playing Game. ]", 0);
    }

    // The entries of a list message, without its identifier and count.
    const std::vector<uint8_t>& ListBody()
    {
        // Built once, on the first call, and reused by every later call and every benchmark.
        static std::vector<uint8_t> body = [] {
            BitStream out;
            for (int i = 0; i < kServers; ++i)
            {
                GameServerEntry entry;
                // Ports 1024 + i give each of the servers its own address, up to 5119, which fits
                // in 16 bits.
                entry.address = SystemAddress("127.0.0.1", static_cast<uint16_t>(1024 + i));
                FillRules(entry, i);
                CMasterCommon::SerializeServer(entry, &out);
            }
            return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
        }();
        return body;
    }

    void ReadInto(CMasterCommon& list)
    {
        std::vector<uint8_t> bytes = ListBody();
        BitStream            in(bytes.data(), static_cast<unsigned>(bytes.size()), false);
        // The body carries no count, so exactly kServers entries are read, the number it was
        // written with.
        for (int i = 0; i < kServers; ++i)
        {
            bool added = false;
            list.UpdateServerList(CMasterCommon::DeserializeServer(&in), &added);
        }
    }
}

static void BM_ReadListIntoAnEmptyList(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A fresh list each iteration, so every entry read is an insert into an empty list.
        CMasterCommon list;
        ReadInto(list);
        benchmark::DoNotOptimize(list.GetServerCount());
    }
    // Each iteration reads the whole body once.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(ListBody().size()));
}
BENCHMARK(BM_ReadListIntoAnEmptyList)->Unit(benchmark::kMillisecond);

static void BM_MergeListIntoTheSameServers(benchmark::State& state)
{
    // Filled before timing, so every timed read finds each server already listed and merges into
    // it.
    CMasterCommon list;
    ReadInto(list);
    for (auto _ : state)
    {
        ReadInto(list);
        benchmark::DoNotOptimize(list.GetServerCount());
    }
}
BENCHMARK(BM_MergeListIntoTheSameServers)->Unit(benchmark::kMillisecond);

static void BM_SortListByPlayers(benchmark::State& state)
{
    const bool    alreadySorted = state.range(0) != 0;
    CMasterCommon list;
    ReadInto(list);
    // The sort works in place, so this pointer order is kept and put back each iteration; with
    // argument 1 it is taken after one sort, so every timed sort starts from sorted input.
    std::vector<GameServerEntry*> order = list.m_ServerList;
    if (alreadySorted)
    {
        list.SortServerListByRule("Players", true);
        order = list.m_ServerList;
    }
    for (auto _ : state)
    {
        list.m_ServerList = order;
        list.SortServerListByRule("Players", true);
        benchmark::DoNotOptimize(list.m_ServerList.data());
    }
}
// Argument 0 sorts the list in read order, argument 1 the already sorted list.
BENCHMARK(BM_SortListByPlayers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_MasterAnswersAListRequest(benchmark::State& state)
{
    CMasterServer master(nullptr);
    for (int i = 0; i < kServers; ++i)
    {
        GameServerEntry entry;
        FillRules(entry, i);
        BitStream post;
        CMasterCommon::SerializeServer(entry, &post);
        // Each server posts from its own port, the same addresses as the list body.
        master.PostEntry(SystemAddress("127.0.0.1", static_cast<uint16_t>(1024 + i)), post);
    }
    for (auto _ : state)
    {
        BitStream query;
        // The query stream is left empty.
        BitStream answer;
        master.WriteServerList(query, &answer);
        benchmark::DoNotOptimize(answer.GetNumberOfBytesUsed());
    }
    // Reports how many of the posted servers the master counts as listed.
    state.counters["servers"] = master.CountListed();
}
BENCHMARK(BM_MasterAnswersAListRequest)->Unit(benchmark::kMillisecond);
