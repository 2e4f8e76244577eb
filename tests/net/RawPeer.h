// tests/net/RawPeer.h
//
// A raw network end for the game's tests: a peer on 127.0.0.1 (a port the
// system picks) that sends whatever bytes a test gives it and keeps every
// message it receives, and a bounded pump that services it together with the
// code under test until a condition holds or a few seconds have passed.
#pragma once

#include "platform/net/BitStream.h"
#include "platform/net/RakPeer.h"

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

struct RawMessage
{
    std::vector<uint8_t> data;
    SystemAddress        from;
};

class CRawPeer
{
public:
    explicit CRawPeer(unsigned maxConnections = 4, unsigned short maxIncoming = 0)
    {
        m_pPeer = RakPeerInterface::GetInstance();
        SocketDescriptor descriptor(0, "127.0.0.1");
        m_Started = m_pPeer->Startup(maxConnections, &descriptor, 1) == RAKNET_STARTED;
        m_pPeer->SetMaximumIncomingConnections(maxIncoming);
    }
    ~CRawPeer() { RakPeerInterface::DestroyInstance(m_pPeer); }
    CRawPeer(const CRawPeer&) = delete;
    CRawPeer& operator=(const CRawPeer&) = delete;

    void Drain()
    {
        while (Packet* packet = m_pPeer->Receive())
        {
            m_Got.push_back({ std::vector<uint8_t>(packet->data, packet->data + packet->length), packet->systemAddress });
            m_pPeer->DeallocatePacket(packet);
        }
    }
    const RawMessage* Find(uint8_t id, int nth = 0) const
    {
        for (const RawMessage& m : m_Got)
            if (!m.data.empty() && m.data[0] == id && nth-- == 0)
                return &m;
        return nullptr;
    }
    const RawMessage* Last(uint8_t id) const
    {
        for (auto it = m_Got.rbegin(); it != m_Got.rend(); ++it)
            if (!it->data.empty() && it->data[0] == id)
                return &*it;
        return nullptr;
    }
    int Count(uint8_t id) const
    {
        int count = 0;
        for (const RawMessage& m : m_Got)
            count += !m.data.empty() && m.data[0] == id;
        return count;
    }
    void Send(const std::vector<uint8_t>& bytes, const SystemAddress& to, PacketReliability reliability = RELIABLE_ORDERED)
    {
        m_pPeer->Send(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), HIGH_PRIORITY, reliability, 0, to, false);
    }
    void Send(const BitStream& out, const SystemAddress& to, PacketReliability reliability = RELIABLE_ORDERED)
    {
        m_pPeer->Send(&out, HIGH_PRIORITY, reliability, 0, to, false);
    }
    uint16_t      Port() const { return m_pPeer->GetMyBoundAddress().GetPort(); }
    SystemAddress Address() const { return SystemAddress("127.0.0.1", Port()); }

    RakPeerInterface*       m_pPeer;
    bool                    m_Started;
    std::vector<RawMessage> m_Got;
};

// Runs step() and drains the peers until done() holds or the time is up
// (long by default: a loaded two-core machine delays local messages for
// seconds, and a wait that holds returns at once).
inline bool PumpUntil(std::initializer_list<CRawPeer*> peers, const std::function<void()>& step,
                      const std::function<bool()>& done, int timeoutMs = 15000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        step();
        for (CRawPeer* peer : peers)
            peer->Drain();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
