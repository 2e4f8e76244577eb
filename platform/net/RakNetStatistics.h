// platform/net/RakNetStatistics.h
//
// Traffic of one connection, as RakPeerInterface::GetStatistics fills it.
// "User message" bytes are the messages as the game sent or received them;
// "actual" bytes add the transport's per-message framing (an estimate of the
// command and datagram headers; acknowledgements are not counted). Each
// figure exists as the value over the last whole second and as a running
// total since the connection was made.
#pragma once

#include <cstdint>

enum RNSPerSecondMetrics
{
    USER_MESSAGE_BYTES_PUSHED,
    USER_MESSAGE_BYTES_RECEIVED_PROCESSED,
    ACTUAL_BYTES_SENT,
    ACTUAL_BYTES_RECEIVED,
    RNS_PER_SECOND_METRICS_COUNT
};

struct RakNetStatistics
{
    uint64_t valueOverLastSecond[RNS_PER_SECOND_METRICS_COUNT];
    uint64_t runningTotal[RNS_PER_SECOND_METRICS_COUNT];
    uint64_t connectionStartTime;     // network clock, microseconds
    uint32_t messagesSent;
    uint32_t messagesReceived;
    float    packetlossTotal;         // 0..1, reliable messages resent
};
