// tests/city/DebugLineCapture.h
//
// The city's debug drawings hand their lines over as line lists (two
// vertices a line); the tests catch them through the drawings' services and
// read them back as lines: both ends, and the colour of the first vertex,
// which is the colour the drawing gave the line.
#pragma once

#include "physics/DebugLines.h"

#include <cstdint>
#include <map>
#include <vector>

struct DebugLine
{
    D3DXVECTOR3 from;
    D3DXVECTOR3 to;
    D3DCOLOR    colour;
};

// Appends the `lines` lines of a line list (2 * lines vertices).
inline void AppendDebugLines(const LineVertex* vertices, int32_t lines, std::vector<DebugLine>* out)
{
    for (int32_t i = 0; i < lines; ++i)
        out->push_back({ vertices[2 * i].m_vPosition, vertices[2 * i + 1].m_vPosition, vertices[2 * i].m_Colour });
}

inline std::map<D3DCOLOR, int> CountByColour(const std::vector<DebugLine>& lines)
{
    std::map<D3DCOLOR, int> counts;
    for (const DebugLine& line : lines)
        ++counts[line.colour];
    return counts;
}
