/*
 * Implements a growable bit buffer that packs bits most significant first within each byte, with
 * separate read and write positions counted in bits. Data starts in a built-in buffer, moves to
 * malloc'd storage as it grows, or points at a caller's bytes without copying them. Every call
 * that changes the contents or the write position first copies borrowed bytes into the stream's
 * own storage through TakeOwnership. Writes grow through AddBitsAndReallocate, which aborts past
 * the size cap, while reads return false, and the multi-step reads restore the read position when
 * they fail.
 */
#include "platform/net/BitStream.h"

#include "platform/system/Log.h"

#include <cstdlib>

namespace
{
    // Largest message a stream may grow to; far above any message of the game,
    // low enough that a bad length can never wrap the bit counts.
    const BitSize_t kMaxStreamBytes = 64u * 1024u * 1024u;
}

BitStream::BitStream()
    : m_pData(m_StackData), m_BitsUsed(0), m_BitsAllocated(BytesToBits(kStackBytes)), m_ReadOffset(0),
      m_OnHeap(false), m_Borrowed(false)
{
    m_StackData[0] = 0;
}

BitStream::BitStream(unsigned initialBytesToAllocate) : BitStream()
{
    if (initialBytesToAllocate > kStackBytes)
        AddBitsAndReallocate(BytesToBits(initialBytesToAllocate));
}

BitStream::BitStream(unsigned char* data, unsigned lengthInBytes, bool copyData) : BitStream()
{
    // A refused buffer leaves the stream empty but usable, as a null or empty one does.
    if (lengthInBytes > kMaxStreamBytes)
    {
        sys::LogError("BitStream::[Refused a buffer of %u bytes]", lengthInBytes);
        return;
    }
    if (data == nullptr || lengthInBytes == 0)
        return;
    if (copyData)
    {
        AddBitsAndReallocate(BytesToBits(lengthInBytes));
        memcpy(m_pData, data, lengthInBytes);
    }
    else
    {
        // Borrowed bytes are never freed or written here; the caller's buffer must stay valid
        // until the stream copies it or is destroyed.
        m_pData         = data;
        m_Borrowed      = true;
        m_BitsAllocated = BytesToBits(lengthInBytes);
    }
    m_BitsUsed = BytesToBits(lengthInBytes);
}

BitStream::~BitStream()
{
    // Borrowed and built-in buffers are not freed.
    if (m_OnHeap)
        free(m_pData);
}

void BitStream::Reset()
{
    TakeOwnership();
    m_BitsUsed   = 0;
    m_ReadOffset = 0;
}

void BitStream::TakeOwnership()
{
    if (!m_Borrowed)
        return;
    unsigned char* borrowed = m_pData;
    // Only the used bytes are copied, into the built-in buffer when they fit and otherwise into a
    // heap block of exactly that size.
    BitSize_t bytes = BitsToBytes(m_BitsUsed);
    m_Borrowed      = false;
    m_pData         = m_StackData;
    m_BitsAllocated = BytesToBits(kStackBytes);
    if (bytes > kStackBytes)
    {
        m_pData = static_cast<unsigned char*>(malloc(bytes));
        if (m_pData == nullptr)
            abort();
        m_OnHeap        = true;
        m_BitsAllocated = BytesToBits(bytes);
    }
    memcpy(m_pData, borrowed, bytes);
}

void BitStream::AddBitsAndReallocate(BitSize_t numberOfBits)
{
    TakeOwnership();
    // Written as a subtraction so that used plus requested bits can never wrap; the cap applies
    // even when no growth is needed.
    if (numberOfBits > BytesToBits(kMaxStreamBytes) - m_BitsUsed)
    {
        sys::LogError("BitStream::[A message grew past %u bytes]", kMaxStreamBytes);
        abort();
    }
    BitSize_t needed = m_BitsUsed + numberOfBits;
    if (needed <= m_BitsAllocated)
        return;
    BitSize_t bytes = BitsToBytes(needed);
    // Doubles the needed size to leave room for later writes, so needing 300 bytes allocates 600,
    // but never past the cap.
    bytes = bytes < kMaxStreamBytes / 2 ? bytes * 2 : kMaxStreamBytes;
    unsigned char* grown;
    if (m_OnHeap)
        grown = static_cast<unsigned char*>(realloc(m_pData, bytes));
    else
    {
        grown = static_cast<unsigned char*>(malloc(bytes));
        if (grown != nullptr)
            memcpy(grown, m_pData, BitsToBytes(m_BitsUsed));
    }
    if (grown == nullptr)
        abort();
    m_pData         = grown;
    m_OnHeap        = true;
    m_BitsAllocated = BytesToBits(bytes);
}

void BitStream::SetWriteOffset(BitSize_t offset)
{
    TakeOwnership();
    // Moving the write position back also pulls the read position back, so no read passes the end.
    m_BitsUsed = offset > m_BitsAllocated ? m_BitsAllocated : offset;
    if (m_ReadOffset > m_BitsUsed)
        m_ReadOffset = m_BitsUsed;
}

void BitStream::ReverseBytes(unsigned char* bytes, unsigned count)
{
    for (unsigned i = 0; i < count / 2; ++i)
    {
        unsigned char swap      = bytes[i];
        bytes[i]                = bytes[count - 1 - i];
        bytes[count - 1 - i]    = swap;
    }
}

void BitStream::WriteBits(const unsigned char* input, BitSize_t numberOfBits, bool rightAlignedBits)
{
    if (numberOfBits == 0)
        return;
    AddBitsAndReallocate(numberOfBits);
    BitSize_t offset = m_BitsUsed;
    for (BitSize_t index = 0; numberOfBits > 0; ++index)
    {
        unsigned bits = numberOfBits < 8 ? numberOfBits : 8;
        unsigned value = input[index];
        if (bits < 8 && rightAlignedBits)
            value <<= 8 - bits;
        // With rightAlignedBits, 3 bits of 0x05 become 0xA0 above, and this mask of 0xE0 keeps 101
        // at the top of the byte.
        value &= (0xFFu << (8 - bits)) & 0xFFu;   // the bits to write, at the top of the byte
        unsigned shift = offset & 7;
        unsigned char* target = m_pData + (offset >> 3);
        if (shift == 0)
            target[0] = static_cast<unsigned char>(value);
        else
        {
            // keep holds the shift bits already written in this byte; at offset 3, writing 0xAB
            // ORs in 0x15 here and stores 0x60 in the next byte, which carries the low three bits.
            unsigned keep = (0xFFu << (8 - shift)) & 0xFFu;
            target[0] = static_cast<unsigned char>((target[0] & keep) | (value >> shift));
            if (shift + bits > 8)
                target[1] = static_cast<unsigned char>(value << (8 - shift));
        }
        offset += bits;
        numberOfBits -= bits;
    }
    m_BitsUsed = offset;
}

bool BitStream::ReadBits(unsigned char* output, BitSize_t numberOfBits, bool alignBitsToRight)
{
    if (numberOfBits > GetNumberOfUnreadBits())
        return false;
    BitSize_t offset = m_ReadOffset;
    for (BitSize_t index = 0; numberOfBits > 0; ++index)
    {
        unsigned bits = numberOfBits < 8 ? numberOfBits : 8;
        unsigned shift = offset & 7;
        const unsigned char* source = m_pData + (offset >> 3);
        // Gathers the wanted bits at the top of value from one or two source bytes, mirroring
        // WriteBits; a last partial byte comes out top-aligned unless alignBitsToRight moves it
        // down.
        unsigned value = (source[0] << shift) & 0xFFu;
        if (shift + bits > 8)
            value |= source[1] >> (8 - shift);
        value &= (0xFFu << (8 - bits)) & 0xFFu;
        if (bits < 8 && alignBitsToRight)
            value >>= 8 - bits;
        output[index] = static_cast<unsigned char>(value);
        offset += bits;
        numberOfBits -= bits;
    }
    m_ReadOffset = offset;
    return true;
}

void BitStream::Write0()
{
    unsigned char zero = 0;
    WriteBits(&zero, 1, true);
}

void BitStream::Write1()
{
    unsigned char one = 1;
    WriteBits(&one, 1, true);
}

bool BitStream::ReadBit()
{
    unsigned char bit = 0;
    if (!ReadBits(&bit, 1, true))
        return false;
    return bit != 0;
}

void BitStream::Write(const char* input, unsigned numberOfBytes)
{
    if (input != nullptr)
        WriteBits(reinterpret_cast<const unsigned char*>(input), BytesToBits(numberOfBytes), true);
}

bool BitStream::Read(char* output, unsigned numberOfBytes)
{
    // Counts above the cap are refused before being turned into bits.
    if (numberOfBytes > kMaxStreamBytes)
        return false;
    return ReadBits(reinterpret_cast<unsigned char*>(output), BytesToBits(numberOfBytes), true);
}

void BitStream::Write(BitStream* other)
{
    if (other != nullptr)
        Write(other, other->GetNumberOfUnreadBits());
}

void BitStream::Write(BitStream* other, BitSize_t numberOfBits)
{
    // A stream cannot copy from itself, and a request longer than the other stream's unread bits
    // is refused whole.
    if (other == nullptr || other == this || numberOfBits > other->GetNumberOfUnreadBits())
    {
        sys::LogError("BitStream::[Refused to copy %u bits from another stream]", numberOfBits);
        return;
    }
    AddBitsAndReallocate(numberOfBits);
    // Copies in 512-bit chunks, left-aligned on both sides, so a partial last chunk keeps its bits
    // in place; the space was reserved once above.
    unsigned char chunk[64];
    while (numberOfBits > 0)
    {
        BitSize_t bits = numberOfBits < BytesToBits(sizeof(chunk)) ? numberOfBits : BytesToBits(sizeof(chunk));
        other->ReadBits(chunk, bits, false);
        WriteBits(chunk, bits, false);
        numberOfBits -= bits;
    }
}

void BitStream::WriteAlignedBytes(const unsigned char* input, unsigned numberOfBytes)
{
    AlignWriteToByteBoundary();
    WriteBits(input, BytesToBits(numberOfBytes), true);
}

bool BitStream::ReadAlignedBytes(unsigned char* output, unsigned numberOfBytes)
{
    // The position from before the alignment is restored too, so a failed read leaves the stream
    // as it was.
    BitSize_t saved = m_ReadOffset;
    AlignReadToByteBoundary();
    if (numberOfBytes > kMaxStreamBytes || !ReadBits(output, BytesToBits(numberOfBytes), true))
    {
        m_ReadOffset = saved;
        return false;
    }
    return true;
}

void BitStream::AlignWriteToByteBoundary()
{
    // Bits to the next byte boundary: 13 bits used gives 3 zero bits of padding, 16 gives none.
    BitSize_t pad = (8 - (m_BitsUsed & 7)) & 7;
    if (pad != 0)
    {
        unsigned char zero = 0;
        WriteBits(&zero, pad, true);
    }
}

void BitStream::AlignReadToByteBoundary()
{
    BitSize_t aligned = (m_ReadOffset + 7) & ~static_cast<BitSize_t>(7);
    // Clamped so that aligning near the end never passes the written bits.
    m_ReadOffset = aligned > m_BitsUsed ? m_BitsUsed : aligned;
}

bool BitStream::IgnoreBits(BitSize_t numberOfBits)
{
    if (numberOfBits > GetNumberOfUnreadBits())
        return false;
    m_ReadOffset += numberOfBits;
    return true;
}

// Each leading zero byte except the last costs one 1 bit; the first nonzero one ends them with a 0
// bit, followed by it and every later byte whole. A last byte under 0x10 is a 1 bit and its low
// nibble, otherwise a 0 bit and the byte, so 00 00 00 05 takes 8 bits and 00 00 01 2C takes 19.
void BitStream::WriteCompressedBytes(const unsigned char* bigEndian, unsigned size)
{
    unsigned index = 0;
    for (; index + 1 < size; ++index)
    {
        if (bigEndian[index] != 0)
        {
            Write0();
            WriteBits(bigEndian + index, BytesToBits(size - index), true);
            return;
        }
        Write1();
    }
    if ((bigEndian[index] & 0xF0) == 0)
    {
        Write1();
        WriteBits(bigEndian + index, 4, true);
    }
    else
    {
        Write0();
        WriteBits(bigEndian + index, 8, true);
    }
}

bool BitStream::ReadCompressedBytes(unsigned char* bigEndian, unsigned size)
{
    BitSize_t saved = m_ReadOffset;
    unsigned index = 0;
    for (; index + 1 < size; ++index)
    {
        // Checked first because ReadBit returns false both for a 0 bit and for running out.
        if (GetNumberOfUnreadBits() < 1)
        {
            m_ReadOffset = saved;
            return false;
        }
        if (!ReadBit())
        {
            if (!ReadBits(bigEndian + index, BytesToBits(size - index), true))
            {
                m_ReadOffset = saved;
                return false;
            }
            return true;
        }
        // Each 1 bit stands for a zero byte.
        bigEndian[index] = 0;
    }
    if (GetNumberOfUnreadBits() < 1)
    {
        m_ReadOffset = saved;
        return false;
    }
    bool nibble = ReadBit();
    bigEndian[index] = 0;
    // On failure the read position is restored, but bytes already stored in the output stay.
    if (!ReadBits(bigEndian + index, nibble ? 4 : 8, true))
    {
        m_ReadOffset = saved;
        return false;
    }
    return true;
}
