// platform/net/MessageIdentifiers.h
//
// The first byte of every packet that Receive hands out. The values below
// 134 belong to the network layer: the connection events it reports and
// the unconnected ping and pong. The game's own messages start at
// ID_USER_PACKET_ENUM. Every peer of ours agrees on these numbers, so they
// never change.
//
// What the layer generates: 16 and 19 once a connection's handshake is
// complete, 17 when a connection attempt gives up, 18 when the far end
// already holds a connection from our address, 20 when the far end has no
// free incoming slot, 21 when the far end closed the connection, 22 when it
// stopped answering, 25 when it speaks another layer version (byte 1 its
// version, byte 2 ours), 1 and 2 for a ping received, 28 for a pong. 23, 24
// and 31 to 33 are never generated (no bans, passwords or relays) but keep
// their numbers for the handlers that name them.
#pragma once

#include <cstdint>

enum DefaultMessageIDTypes : uint8_t
{
    ID_CONNECTED_PING                    = 0,
    ID_UNCONNECTED_PING                  = 1,
    ID_UNCONNECTED_PING_OPEN_CONNECTIONS = 2,
    ID_CONNECTED_PONG                    = 3,
    ID_CONNECTION_REQUEST_ACCEPTED       = 16,
    ID_CONNECTION_ATTEMPT_FAILED         = 17,
    ID_ALREADY_CONNECTED                 = 18,
    ID_NEW_INCOMING_CONNECTION           = 19,
    ID_NO_FREE_INCOMING_CONNECTIONS      = 20,
    ID_DISCONNECTION_NOTIFICATION        = 21,
    ID_CONNECTION_LOST                   = 22,
    ID_CONNECTION_BANNED                 = 23,
    ID_INVALID_PASSWORD                  = 24,
    ID_INCOMPATIBLE_PROTOCOL_VERSION     = 25,
    ID_IP_RECENTLY_CONNECTED             = 26,
    ID_TIMESTAMP                         = 27,   // 1 byte, an 8-byte time, then the real identifier
    ID_UNCONNECTED_PONG                  = 28,
    ID_ADVERTISE_SYSTEM                  = 29,
    ID_DOWNLOAD_PROGRESS                 = 30,
    ID_REMOTE_DISCONNECTION_NOTIFICATION = 31,
    ID_REMOTE_CONNECTION_LOST            = 32,
    ID_REMOTE_NEW_INCOMING_CONNECTION    = 33,
    ID_USER_PACKET_ENUM                  = 134,  // the game's first message
};
