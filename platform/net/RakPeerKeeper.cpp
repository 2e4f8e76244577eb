// The peer's keeper thread: it services the socket while the owner is held up
// elsewhere, so that acknowledgements and pings still go out and the far ends
// keep the connection. It works under the peer's lock, never while the owner
// is inside a call, and holds back its log lines: the log is the main
// thread's.
#include "platform/net/RakPeer.h"

#include "platform/system/Log.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
    // True on a keeper thread: its lines wait in the peer instead of the log.
    thread_local bool t_Keeping = false;
}

// Called under the lock by Startup, once the socket is open.
void RakPeerInterface::StartKeeper()
{
    m_KeeperStop = false;
    m_LastReceive = RakNet::GetTime();
    m_Keeper = std::thread(&RakPeerInterface::Keep, this);
}

// Called without the lock: the keeper needs it to see the stop and finish.
void RakPeerInterface::StopKeeper()
{
    if (!m_Keeper.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_KeeperStop = true;
    }
    m_KeeperWake.notify_one();
    m_Keeper.join();
}

void RakPeerInterface::Keep()
{
    t_Keeping = true;
    std::unique_lock<std::mutex> lock(m_Lock);
    while (!m_KeeperStop)
    {
        m_KeeperWake.wait_for(lock, std::chrono::milliseconds(kKeeperPeriodMs), [this] { return m_KeeperStop; });
        if (!m_KeeperStop && m_pHost != nullptr && RakNet::GetTime() - m_LastReceive >= kOwnerAwayMs)
            Service();
    }
}

// The log line of an error found while servicing: written at once on the
// owner's thread, held for the owner on the keeper's.
void RakPeerInterface::ReportError(const char* format, ...)
{
    char line[kHeldLineBytes];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (!t_Keeping)
    {
        sys::LogError("%s", line);
        return;
    }
    if (m_HeldLog.count == kMaxHeldLines)
    {
        ++m_HeldLog.lost;
        return;
    }
    memcpy(m_HeldLog.lines[m_HeldLog.count++], line, sizeof(line));
}

// Without the lock: the held lines are moved out under it and written after,
// so that a log sink may call the peer.
void RakPeerInterface::WriteHeldLines()
{
    HeldLog held;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_HeldLog.count == 0 && m_HeldLog.lost == 0)
            return;
        held.count = m_HeldLog.count;
        held.lost  = m_HeldLog.lost;
        memcpy(held.lines, m_HeldLog.lines, held.count * sizeof(held.lines[0]));
        m_HeldLog.count = 0;
        m_HeldLog.lost  = 0;
    }
    for (unsigned i = 0; i < held.count; ++i)
        sys::LogError("%s", held.lines[i]);
    if (held.lost > 0)
        sys::LogError("RakPeer::[%u more lines while the owner was away were not kept]", held.lost);
}
