// Common/ByteOrder.h
//
// Every binary file of the game (caches, the entity list, the archive, the
// navigation mesh sets, the models) stores its numbers little-endian, field
// by field, whatever the machine's own order: a file written on one machine
// reads the same on any other, and no structure is ever dumped whole.
//
// Put/Get work on a place in a buffer the caller has already sized and
// checked; the Append forms grow a std::vector<uint8_t> or a std::string by
// the field's bytes. A float travels as its 32-bit pattern, unchanged, so a
// NaN or an infinity read back is what was written (readers check values).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(sizeof(float) == sizeof(uint32_t), "a float is stored as its 32-bit pattern");

inline void PutU16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

inline void PutU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void PutI32(uint8_t* at, int32_t value)
{
    PutU32(at, static_cast<uint32_t>(value));
}

inline void PutFloat(uint8_t* at, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    PutU32(at, bits);
}

inline uint16_t GetU16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

inline uint32_t GetU32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

inline int32_t GetI32(const uint8_t* at)
{
    return static_cast<int32_t>(GetU32(at));
}

inline float GetFloat(const uint8_t* at)
{
    const uint32_t bits = GetU32(at);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Buffer is std::vector<uint8_t> or std::string: anything with a push_back
// of one byte-sized value_type.
template <typename Buffer, size_t Count>
inline void AppendBytes(Buffer* out, const uint8_t (&bytes)[Count])
{
    for (uint8_t byte : bytes)
        out->push_back(static_cast<typename Buffer::value_type>(byte));
}

template <typename Buffer>
inline void AppendU16(Buffer* out, uint16_t value)
{
    uint8_t bytes[2];
    PutU16(bytes, value);
    AppendBytes(out, bytes);
}

template <typename Buffer>
inline void AppendU32(Buffer* out, uint32_t value)
{
    uint8_t bytes[4];
    PutU32(bytes, value);
    AppendBytes(out, bytes);
}

template <typename Buffer>
inline void AppendFloat(Buffer* out, float value)
{
    uint8_t bytes[4];
    PutFloat(bytes, value);
    AppendBytes(out, bytes);
}
