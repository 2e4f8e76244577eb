// platform/net/StringCompressor.h
//
// Compact text for the wire. A string is Huffman-coded over one fixed table
// of byte weights (English game text: names, rules, chat), so the common
// letters cost 3 to 5 bits. On the stream it is the number of coded bits as
// a compressed uint32 (BitStream::WriteCompressed), then the bits, with no
// alignment. The terminator is not coded; the bit count ends the string.
// Every byte value 1..255 has a code, so UTF-8 text travels unchanged.
//
// maxCharsToWrite counts the terminator: at most maxCharsToWrite-1 bytes are
// written or decoded. A decoded string longer than the reader's limit is
// cut there (its remaining bits are still consumed). Only language 0 exists.
//
// The table is built once, on first use, and read-only afterwards.
#pragma once

#include <cstdint>

class BitStream;

class StringCompressor
{
public:
    static StringCompressor* Instance();

    void EncodeString(const char* input, int maxCharsToWrite, BitStream* output, uint8_t languageId = 0);
    // False, output emptied, for a language other than 0, a bit count past
    // the end of the stream or bits that end inside a code. The read position
    // is then unchanged.
    bool DecodeString(char* output, int maxCharsToWrite, BitStream* input, uint8_t languageId = 0);

    static const int kMaxCodeBits = 32;

private:
    StringCompressor();
    void BuildCodeLengths();
    void BuildCanonicalCodes();

    uint8_t  m_CodeLength[256];
    uint32_t m_Code[256];
    // Canonical decoding: per code length, the first code, how many codes
    // have it, and where its symbols start in m_SortedSymbols.
    uint32_t m_FirstCode[kMaxCodeBits + 1];
    uint32_t m_CountOfLength[kMaxCodeBits + 1];
    uint32_t m_FirstIndex[kMaxCodeBits + 1];
    uint8_t  m_SortedSymbols[256];
};
