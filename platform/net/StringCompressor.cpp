/*
 * Turns text into a Huffman bit string over one fixed weight table and back. The single instance
 * is created on first use; its constructor first builds a code length for every byte value from
 * the weights, then numbers those codes canonically, so both ends derive the same codes with no
 * table sent. EncodeString writes the total bit count and then each byte's code, high bit first.
 * DecodeString reads bits one at a time, using the per-length first code, count and start index to
 * see when a code is complete.
 */
#include "platform/net/StringCompressor.h"

#include "platform/net/BitStream.h"
#include "platform/system/Log.h"

#include <algorithm>
#include <cstring>
#include <queue>
#include <vector>

namespace
{
    // Weight of each byte value; fixed, since both ends must build the same code.
    const uint16_t kByteWeights[256] = {
           1,    1,    1,    1,    1,    1,    1,    1,    1,    2,    3,    1,    1,    1,    1,    1,  // 0x00
           1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,  // 0x10
        1500,   20,    8,    4,    1,    4,    3,   20,    6,    6,    3,    3,   60,   25,   65,    8,  // 0x20
          60,   60,   60,   60,   60,   60,   60,   60,   60,   60,   25,    3,    2,    3,    2,   15,  // 0x30
           2,  163,   29,   55,   85,  254,   44,   40,  121,  139,    3,   15,   80,   48,  135,  150,  // 0x40
          38,    2,  119,  126,  181,   55,   19,   47,    3,   39,    2,    5,    3,    5,    1,   30,  // 0x50
           1,  817,  149,  278,  425, 1270,  223,  202,  609,  697,   15,   77,  403,  241,  675,  751,  // 0x60
         193,   10,  599,  633,  906,  276,   98,  236,   15,  197,    7,    1,    4,    1,    1,    1,  // 0x70
           3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,  // 0x80
           3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,  // 0x90
           3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,  // 0xA0
           3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,    3,  // 0xB0
           2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,  // 0xC0
           2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,  // 0xD0
           2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,    2,  // 0xE0
           2,    2,    2,    2,    2,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,  // 0xF0
    };

    // One tree node; indexes 0 to 255 are the leaves, one per byte value, and every node after
    // them joins two earlier nodes.
    struct Node
    {
        uint32_t weight;
        int      order;        // ties go to the lower order, so every build is the same
        int      left, right;  // children, -1 for a leaf
    };

    // The priority queue keeps on top whatever this ordering puts last, so the top is the lightest
    // node; on equal weight it is the lower order. Leaves have order equal to their byte value and
    // joined nodes their index from 256 up, so a leaf beats a joined node of the same weight, and
    // an older joined node beats a newer one.
    struct HeavierFirst
    {
        const std::vector<Node>* nodes;
        bool operator()(int a, int b) const
        {
            const Node& x = (*nodes)[a];
            const Node& y = (*nodes)[b];
            return x.weight != y.weight ? x.weight > y.weight : x.order > y.order;
        }
    };
}

// A function-local static, so the tables are built once, on the first call, and only read
// afterwards.
StringCompressor* StringCompressor::Instance()
{
    static StringCompressor instance;
    return &instance;
}

StringCompressor::StringCompressor()
{
    BuildCodeLengths();
    BuildCanonicalCodes();
}

// Classic Huffman build: 256 leaves and 255 joins make 511 nodes, which fit in the reserved 512.
// Only the depths are kept, since canonical numbering needs nothing else from the tree.
void StringCompressor::BuildCodeLengths()
{
    std::vector<Node> nodes;
    nodes.reserve(512);
    for (int symbol = 0; symbol < 256; ++symbol)
        nodes.push_back({ kByteWeights[symbol], symbol, -1, -1 });
    std::priority_queue<int, std::vector<int>, HeavierFirst> open(HeavierFirst{ &nodes });
    for (int symbol = 0; symbol < 256; ++symbol)
        open.push(symbol);
    // Joins the two lightest open nodes until one is left, the root. Node weights are sums of
    // 16-bit weights and fit in 32 bits.
    while (open.size() > 1)
    {
        int a = open.top(); open.pop();
        int b = open.top(); open.pop();
        nodes.push_back({ nodes[a].weight + nodes[b].weight, static_cast<int>(nodes.size()), a, b });
        open.push(static_cast<int>(nodes.size()) - 1);
    }
    // Depth of every leaf, walking from the root.
    std::vector<std::pair<int, int>> stack = { { open.top(), 0 } };
    // Walks with an explicit stack, not recursion. A node with no left child is a leaf, and its
    // index is its byte value.
    while (!stack.empty())
    {
        auto [index, depth] = stack.back();
        stack.pop_back();
        if (nodes[index].left < 0)
        {
            m_CodeLength[index] = static_cast<uint8_t>(depth);
            continue;
        }
        stack.push_back({ nodes[index].left, depth + 1 });
        stack.push_back({ nodes[index].right, depth + 1 });
    }
}

// Canonical numbering: symbols are ordered by code length, then by byte value, and within each
// length they get consecutive codes. For example, 2 symbols of length 2 and 4 of length 3 give
// codes 00 and 01, then 100 to 111.
void StringCompressor::BuildCanonicalCodes()
{
    memset(m_CountOfLength, 0, sizeof(m_CountOfLength));
    for (int symbol = 0; symbol < 256; ++symbol)
        m_CountOfLength[m_CodeLength[symbol]]++;
    int sorted = 0;
    for (int length = 1; length <= kMaxCodeBits; ++length)
        for (int symbol = 0; symbol < 256; ++symbol)
            if (m_CodeLength[symbol] == length)
                m_SortedSymbols[sorted++] = static_cast<uint8_t>(symbol);
    uint32_t code = 0;
    uint32_t index = 0;
    for (int length = 1; length <= kMaxCodeBits; ++length)
    {
        // Each length's first code is the previous length's first code plus its count, shifted
        // left one bit. In the example, length 3 starts at (0 + 2) << 1 = 4, that is 100, and its
        // symbols start at sorted index 2.
        code = (code + (length > 1 ? m_CountOfLength[length - 1] : 0)) << (length > 1 ? 1 : 0);
        m_FirstCode[length]  = code;
        m_FirstIndex[length] = index;
        index += m_CountOfLength[length];
    }
    // A symbol's position among the symbols of its length is the number of symbols before it in
    // the sorted list that have the same length.
    for (int i = 0; i < 256; ++i)
    {
        int symbol = m_SortedSymbols[i];
        int length = m_CodeLength[symbol];
        uint32_t position = 0;
        for (int j = i - 1; j >= 0 && m_CodeLength[m_SortedSymbols[j]] == length; --j)
            ++position;
        m_Code[symbol] = m_FirstCode[length] + position;
    }
}

// A language other than 0, a null input or a maxCharsToWrite of 1 or less still writes a string: a
// bit count of 0 and no bits. A null output writes nothing.
void StringCompressor::EncodeString(const char* input, int maxCharsToWrite, BitStream* output, uint8_t languageId)
{
    if (output == nullptr)
        return;
    if (languageId != 0)
        sys::LogError("StringCompressor::[Language %u does not exist; writing an empty string]", languageId);
    size_t length = 0;
    // Stops at the terminator or after maxCharsToWrite - 1 bytes, whichever comes first.
    if (input != nullptr && languageId == 0 && maxCharsToWrite > 1)
        length = strnlen(input, static_cast<size_t>(maxCharsToWrite - 1));
    uint32_t bits = 0;
    for (size_t i = 0; i < length; ++i)
        bits += m_CodeLength[static_cast<uint8_t>(input[i])];
    output->WriteCompressed(bits);
    for (size_t i = 0; i < length; ++i)
    {
        uint8_t symbol = static_cast<uint8_t>(input[i]);
        int codeLength = m_CodeLength[symbol];
        // The code is moved to the top of a 32-bit word and split high byte first, so WriteBits,
        // with right-aligned set to false, writes the code's bits from its most significant bit.
        uint32_t top = m_Code[symbol] << (32 - codeLength);   // the code in the high bits
        unsigned char bytes[4] = { static_cast<unsigned char>(top >> 24), static_cast<unsigned char>(top >> 16),
                                   static_cast<unsigned char>(top >> 8), static_cast<unsigned char>(top) };
        output->WriteBits(bytes, static_cast<BitSize_t>(codeLength), false);
    }
}

// Output is emptied before anything is checked, so every false return after the argument checks
// leaves an empty string.
bool StringCompressor::DecodeString(char* output, int maxCharsToWrite, BitStream* input, uint8_t languageId)
{
    if (output == nullptr || maxCharsToWrite <= 0 || input == nullptr)
        return false;
    output[0] = 0;
    if (languageId != 0)
    {
        sys::LogError("StringCompressor::[Language %u does not exist]", languageId);
        return false;
    }
    BitSize_t start = input->GetReadOffset();
    uint32_t bits = 0;
    // A bit count larger than what is left unread is refused before any bit is read.
    if (!input->ReadCompressed(bits) || bits > input->GetNumberOfUnreadBits())
    {
        input->SetReadOffset(start);
        return false;
    }
    int written = 0;
    uint32_t code = 0;
    int length = 0;
    for (uint32_t i = 0; i < bits; ++i)
    {
        code = (code << 1) | (input->ReadBit() ? 1u : 0u);
        ++length;
        if (length > kMaxCodeBits)
            break;
        // Unsigned subtraction makes one comparison check both bounds: a code below the first code
        // of its length wraps to a huge value. In the example, bits 1, 0, 1 fail at length 1
        // (count 0) and at length 2 (2 - 0 is not below 2), then match at length 3, where 5 - 4 =
        // 1 gives sorted index 2 + 1.
        if (code - m_FirstCode[length] < m_CountOfLength[length])
        {
            uint8_t symbol = m_SortedSymbols[m_FirstIndex[length] + (code - m_FirstCode[length])];
            if (written < maxCharsToWrite - 1)
                output[written++] = static_cast<char>(symbol);
            code = 0;
            length = 0;
        }
    }
    // Bits left over that did not complete a code, or a code longer than kMaxCodeBits, make the
    // whole string fail, and the read position goes back to where it started.
    if (length != 0)
    {
        output[0] = 0;
        input->SetReadOffset(start);
        return false;
    }
    output[written] = 0;
    return true;
}
