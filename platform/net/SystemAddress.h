// platform/net/SystemAddress.h
//
// The address of one network end: an IPv4 socket address (family, port and
// address in network byte order, exactly as the socket layer lays it out, so
// that the 16-byte record can be written to a BitStream as one value) plus
// the layer's own bookkeeping, the port copy "debugPort" and the connection
// slot "systemIndex". Two addresses are equal when address and port are;
// the bookkeeping does not take part.
//
// The unassigned address (UNASSIGNED_SYSTEM_ADDRESS, 255.255.255.255 port
// 65535) stands for "no system" and, as a send target, for "everyone".
// Text forms are "a.b.c.d" and "a.b.c.d<delimiter>port".
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

struct SystemAddress
{
    SystemAddress();
    SystemAddress(const char* host);                 // dotted IPv4 text, port 0
    SystemAddress(const char* host, uint16_t port);

    union
    {
        sockaddr_in addr4;
    } address;
    uint16_t debugPort;       // the port, host order, kept for display
    uint16_t systemIndex;     // the peer's connection slot, 65535 = none

    // Text form; the first returns a buffer that the next call overwrites.
    const char* ToString(bool writePort = true, char portDelimiter = '|') const;
    void        ToString(bool writePort, char* dest, size_t destSize, char portDelimiter = '|') const;

    // Accepts "a.b.c.d", "a.b.c.d|port" or "a.b.c.d:port" (the delimiter is
    // given); false, and the address unchanged, for anything else.
    bool FromString(const char* text, char portDelimiter = '|');
    bool FromStringExplicitPort(const char* host, uint16_t port);

    uint16_t GetPort() const;                     // host order
    uint16_t GetPortNetworkOrder() const;
    void     SetPortHostOrder(uint16_t port);
    uint32_t GetBinaryAddress() const;            // network order
    void     SetBinaryAddress(uint32_t networkOrder);
    uint8_t  GetIPVersion() const { return 4; }
    bool     IsLoopback() const;
    void     SetToLoopback();

    bool operator==(const SystemAddress& other) const;
    bool operator!=(const SystemAddress& other) const { return !(*this == other); }
    bool operator<(const SystemAddress& other) const;
};

extern const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;
