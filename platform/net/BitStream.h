// platform/net/BitStream.h
//
// A bit-level message buffer. Values follow each other bit by bit with no
// padding; within each byte the bits are filled from the most significant
// down. A bool is one bit. Every multi-byte value (integers, floats,
// doubles, and any plain record such as a 16-byte socket address) is written
// as one value in network byte order: its bytes reversed on this
// little-endian machine, and reversed back when read. Raw byte writes
// (Write(const char*, n)) keep the bytes' order and need no alignment.
//
// Compressed integers (WriteCompressed) spend one bit for each leading zero
// byte, then either a 0 bit and the remaining bytes, or, when only the last
// byte is left, a 1 bit and its low 4 bits if its high 4 bits are zero, else
// a 0 bit and the whole byte. Signed values are first folded so that small
// magnitudes of either sign stay small (0,-1,1,-2 -> 0,1,2,3).
//
// Reading never passes the end of the written bits: a read that would fails,
// returns false and leaves both the value and the read position unchanged.
//
// A stream made over a received buffer with copyData false reads it in place;
// a write to such a stream first copies the data. The first 256 bytes live
// inside the object; longer messages move to the heap.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

typedef uint32_t BitSize_t;

inline BitSize_t BitsToBytes(BitSize_t bits) { return (bits + 7) >> 3; }
inline BitSize_t BytesToBits(BitSize_t bytes) { return bytes << 3; }

class BitStream
{
public:
    BitStream();
    explicit BitStream(unsigned initialBytesToAllocate);
    BitStream(unsigned char* data, unsigned lengthInBytes, bool copyData);
    ~BitStream();
    BitStream(const BitStream&) = delete;
    BitStream& operator=(const BitStream&) = delete;

    void Reset();                  // empty, read and write positions at 0
    void ResetReadPointer() { m_ReadOffset = 0; }
    void ResetWritePointer() { m_BitsUsed = 0; }

    // One value: bool as 1 bit, anything else as its bytes in network order.
    template <typename T> void Write(const T& value);
    template <typename T> bool Read(T& value);
    template <typename T> bool Serialize(bool writeToBitstream, T& value)
    {
        if (writeToBitstream)
        {
            Write(value);
            return true;
        }
        return Read(value);
    }

    // Raw bytes in their own order, at the current bit position.
    void Write(const char* input, unsigned numberOfBytes);
    bool Read(char* output, unsigned numberOfBytes);
    // The unread bits of another stream (all of them, or the first n).
    void Write(BitStream* other);
    void Write(BitStream* other, BitSize_t numberOfBits);

    template <typename T> void WriteCompressed(T value);
    template <typename T> bool ReadCompressed(T& value);

    // The first n bits of input; with rightAlignedBits the bits of a last
    // partial byte are its low bits, otherwise its high bits.
    void WriteBits(const unsigned char* input, BitSize_t numberOfBits, bool rightAlignedBits = true);
    bool ReadBits(unsigned char* output, BitSize_t numberOfBits, bool alignBitsToRight = true);
    void Write0();
    void Write1();
    bool ReadBit();                // false also when nothing is left

    void WriteAlignedBytes(const unsigned char* input, unsigned numberOfBytes);
    bool ReadAlignedBytes(unsigned char* output, unsigned numberOfBytes);
    void AlignWriteToByteBoundary();
    void AlignReadToByteBoundary();

    bool IgnoreBits(BitSize_t numberOfBits);      // false, position unchanged, past the end
    bool IgnoreBytes(unsigned numberOfBytes) { return IgnoreBits(BytesToBits(numberOfBytes)); }

    BitSize_t      GetNumberOfBitsUsed() const { return m_BitsUsed; }
    BitSize_t      GetWriteOffset() const { return m_BitsUsed; }
    void           SetWriteOffset(BitSize_t offset);    // at most the bits allocated
    BitSize_t      GetNumberOfBytesUsed() const { return BitsToBytes(m_BitsUsed); }
    BitSize_t      GetReadOffset() const { return m_ReadOffset; }
    void           SetReadOffset(BitSize_t offset) { m_ReadOffset = offset > m_BitsUsed ? m_BitsUsed : offset; }
    BitSize_t      GetNumberOfUnreadBits() const { return m_BitsUsed > m_ReadOffset ? m_BitsUsed - m_ReadOffset : 0; }
    unsigned char* GetData() const { return m_pData; }

    // Makes room for n more bits after the write position.
    void AddBitsAndReallocate(BitSize_t numberOfBits);

    static const unsigned kStackBytes = 256;

private:
    template <typename T> static void ToNetworkOrder(const T& value, unsigned char* bytes)
    {
        memcpy(bytes, &value, sizeof(T));
        if constexpr (std::endian::native == std::endian::little)
            ReverseBytes(bytes, sizeof(T));
    }
    template <typename T> static void FromNetworkOrder(unsigned char* bytes, T& value)
    {
        if constexpr (std::endian::native == std::endian::little)
            ReverseBytes(bytes, sizeof(T));
        memcpy(&value, bytes, sizeof(T));
    }
    static void ReverseBytes(unsigned char* bytes, unsigned count);

    void WriteCompressedBytes(const unsigned char* bigEndian, unsigned size);
    bool ReadCompressedBytes(unsigned char* bigEndian, unsigned size);
    void TakeOwnership();          // copies a borrowed buffer before a write

    unsigned char* m_pData;
    BitSize_t      m_BitsUsed;
    BitSize_t      m_BitsAllocated;
    BitSize_t      m_ReadOffset;
    bool           m_OnHeap;       // m_pData is ours on the heap
    bool           m_Borrowed;     // m_pData belongs to the caller
    unsigned char  m_StackData[kStackBytes];
};

template <typename T> void BitStream::Write(const T& value)
{
    static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>, "BitStream writes plain values");
    if constexpr (std::is_same_v<T, bool>)
    {
        if (value)
            Write1();
        else
            Write0();
    }
    else
    {
        unsigned char bytes[sizeof(T)];
        ToNetworkOrder(value, bytes);
        WriteBits(bytes, BytesToBits(sizeof(T)), true);
    }
}

template <typename T> bool BitStream::Read(T& value)
{
    static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>, "BitStream reads plain values");
    if constexpr (std::is_same_v<T, bool>)
    {
        if (GetNumberOfUnreadBits() < 1)
            return false;
        value = ReadBit();
        return true;
    }
    else
    {
        unsigned char bytes[sizeof(T)];
        if (!ReadBits(bytes, BytesToBits(sizeof(T)), true))
            return false;
        FromNetworkOrder(bytes, value);
        return true;
    }
}

template <typename T> void BitStream::WriteCompressed(T value)
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "compressed values are integers");
    typedef std::make_unsigned_t<T> Unsigned;
    Unsigned folded;
    if constexpr (std::is_signed_v<T>)
        folded = value < 0 ? static_cast<Unsigned>(~(static_cast<Unsigned>(value) << 1))
                           : static_cast<Unsigned>(static_cast<Unsigned>(value) << 1);
    else
        folded = value;
    unsigned char bytes[sizeof(T)];
    ToNetworkOrder(folded, bytes);
    WriteCompressedBytes(bytes, sizeof(T));
}

template <typename T> bool BitStream::ReadCompressed(T& value)
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "compressed values are integers");
    typedef std::make_unsigned_t<T> Unsigned;
    unsigned char bytes[sizeof(T)];
    if (!ReadCompressedBytes(bytes, sizeof(T)))
        return false;
    Unsigned folded;
    FromNetworkOrder(bytes, folded);
    if constexpr (std::is_signed_v<T>)
        value = static_cast<T>((folded & 1) ? ~(folded >> 1) : (folded >> 1));
    else
        value = folded;
    return true;
}
