// net/NetStatsHistory.h
//
// The history of the client's incoming traffic, counted per message
// identifier, that the network statistics display reads. The receive loop
// adds every message's size in bits to the current row; every 50 ms the
// current row is pushed onto the history and a fresh one begins.
//
// One instance lives inside the engine object for the whole run; the engine's
// constructor clears it. Main thread only.
#pragma once

#include <cstdint>

const int kNetStatsHistoryRows  = 125;
const int kNetStatsIdentifiers  = 256;

struct NetStatsRow
{
    uint8_t counted;                             // 1 once something was counted
    int32_t bitsReceived[kNetStatsIdentifiers];  // per message identifier
    double  lastCountTime;                       // engine milliseconds
};

class CNetStatsHistory
{
public:
    NetStatsRow m_History[kNetStatsHistoryRows];   // row 0 is the newest
    NetStatsRow m_Current;
    int32_t     m_MessageCount;
    double      m_LastStep;                       // engine milliseconds of the last push
};

// Clears every history row and the current row.
void ResetNetStatsHistory(CNetStatsHistory* history);
// Once more than 50 ms have passed: the current row becomes row 0, rows
// 0..122 move down one (row 124 keeps what it has), and a fresh row begins.
void UpdateNetStatsHistory(CNetStatsHistory* history);
// Counts a message's bits under its identifier; above 254 logs "OVERFLOW ERROR".
void AddNetStatsSample(CNetStatsHistory* history, uint32_t identifier, int32_t bits);

// The client's traffic history, a member of the engine object (program/Globals.cpp).
extern CNetStatsHistory g_NetStatsHistory;
