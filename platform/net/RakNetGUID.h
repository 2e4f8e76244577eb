// platform/net/RakNetGUID.h
//
// A peer's identity for the life of its instance: a random 64-bit number
// drawn when the peer is created. Peers tell each other their GUIDs in the
// connection handshake and in every unconnected ping and pong, so a packet
// names its sender both by address and by GUID. The text form is the
// number in decimal. UNASSIGNED_RAKNET_GUID (all bits set) stands for none.
#pragma once

#include <cstddef>
#include <cstdint>

struct RakNetGUID
{
    RakNetGUID() : g(0xFFFFFFFFFFFFFFFFull), systemIndex(0xFFFF) {}
    explicit RakNetGUID(uint64_t value) : g(value), systemIndex(0xFFFF) {}

    uint64_t g;
    uint16_t systemIndex;     // the peer's connection slot, 65535 = none

    // Decimal text; the first returns a buffer that the next call overwrites.
    const char* ToString() const;
    void        ToString(char* dest, size_t destSize) const;
    bool        FromString(const char* text);   // false, unchanged, for non-decimal text

    bool operator==(const RakNetGUID& other) const { return g == other.g; }
    bool operator!=(const RakNetGUID& other) const { return g != other.g; }
    bool operator<(const RakNetGUID& other) const { return g < other.g; }
};

extern const RakNetGUID UNASSIGNED_RAKNET_GUID;
