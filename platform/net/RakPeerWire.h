// platform/net/RakPeerWire.h
//
// What the two ends of a connection agree on below the messages: the layer
// version sent with every connection request, the transport channel of each
// (reliability, ordering channel) pair, and the reasons a connection is
// closed with. Shared by the peer's source files only.
#pragma once

#include "platform/net/PacketPriority.h"
#include "platform/net/SystemAddress.h"

#include <cstdint>

class RakPeerInterface;

namespace RakPeerWire
{
    // The peer being serviced on this thread (the transport's datagram hook
    // carries no user pointer), or null.
    RakPeerInterface* CurrentServicingPeer();

    const uint8_t  kLayerVersion   = 1;
    const uint32_t kConnectMagic   = 0x534B4E00u;   // "SKN" and the version in the low byte
    const unsigned kInternalChannel = 0;           // the handshake
    const unsigned kChannelCount   = 1 + NUMBER_OF_RELIABILITIES * kNumberOfOrderingChannels;

    inline unsigned ChannelOf(PacketReliability reliability, int orderingChannel)
    {
        return 1 + static_cast<unsigned>(reliability) * kNumberOfOrderingChannels + static_cast<unsigned>(orderingChannel);
    }

    // Close reasons: the low byte is the reason, the next byte the sender's
    // layer version. A connection that timed out carries 0.
    const uint8_t kReasonTimeout          = 0;
    const uint8_t kReasonNotify           = 1;
    const uint8_t kReasonFull             = 2;
    const uint8_t kReasonIncompatible     = 3;
    const uint8_t kReasonAlreadyConnected = 4;

    inline uint32_t MakeReason(uint8_t reason) { return reason | (static_cast<uint32_t>(kLayerVersion) << 8); }

    // An address as text in a buffer of its own, for lines written while
    // servicing: the keeper thread must not share SystemAddress::ToString's
    // one static buffer with the owner's thread.
    struct AddressText
    {
        explicit AddressText(const SystemAddress& address) { address.ToString(true, text, sizeof(text), ':'); }
        char text[32];
    };

    // Per-message framing of the transport, counted into the "actual" bytes.
    const unsigned kMessageOverheadBytes = 12;
}
