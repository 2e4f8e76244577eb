// platform/net/PacketPriority.h
//
// How a message travels. The reliability decides whether a lost message is
// sent again and whether messages keep their order; the ordering channel
// (0 to kNumberOfOrderingChannels-1) keeps unrelated streams from waiting for
// each other. Every (reliability, channel) pair is a separate stream on the
// wire, so unreliable traffic never waits behind a reliable resend.
//
// What each class guarantees here:
//   UNRELIABLE            may be lost and may arrive out of order.
//   UNRELIABLE_SEQUENCED  may be lost; an older message never arrives after a newer one.
//   RELIABLE              arrives; in order (stronger than asked).
//   RELIABLE_ORDERED      arrives, in order.
//   RELIABLE_SEQUENCED    arrives, in order (nothing is dropped, stronger than asked).
// The priority is accepted for shape: messages go out in the order they are
// sent, and IMMEDIATE_PRIORITY also flushes at once.
#pragma once

enum PacketPriority
{
    IMMEDIATE_PRIORITY,
    HIGH_PRIORITY,
    MEDIUM_PRIORITY,
    LOW_PRIORITY,
    NUMBER_OF_PRIORITIES
};

enum PacketReliability
{
    UNRELIABLE,
    UNRELIABLE_SEQUENCED,
    RELIABLE,
    RELIABLE_ORDERED,
    RELIABLE_SEQUENCED,
    NUMBER_OF_RELIABILITIES
};

const int kNumberOfOrderingChannels = 32;
