// physics/DebugLines.h
//
// The vertex of the debug line lists, and how the physics' own debug
// drawings (the vehicle markers, the navigation mesh) append to such a list.
// The lists themselves, their append rules and the other drawings that use
// them belong to the world (world/LineLists.h); the vertex record lives here,
// below both, because the physics keeps arrays of it. The appends are the
// world's, reached through a table the program fills (kGameDebugLineServices);
// a test that wants other appends assigns a table of its own to
// g_DebugLineServices and puts kGameDebugLineServices back when it ends.
//
// Threads: main thread only (frame rendering).
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

// One vertex of a line list, laid out as the flexible vertex format
// XYZ | NORMAL | DIFFUSE | TEX3 that the flush hands to the device. The
// append operations leave the texture coordinates alone.
struct LineVertex
{
    D3DXVECTOR3 m_vPosition;
    D3DXVECTOR3 m_vNormal;       // (0, 1, 0) from the appends
    D3DCOLOR    m_Colour;        // 0xAARRGGBB
    D3DXVECTOR2 m_TexCoords[3];
};
static_assert(sizeof(LineVertex) == 52, "the stride of the line-list draw");

// The world's appends (AddLineToList and AddCrossToLineList of
// world/LineLists.h): a line from-to, or a three-axis cross of the half size
// around the centre, while it fits below the capacity.
struct DebugLineServices
{
    void (*m_pfnAddLine)(int32_t* count, LineVertex* vertices, D3DXVECTOR3 from, D3DXVECTOR3 to,
                         D3DCOLOR colour, int32_t capacity);
    void (*m_pfnAddCross)(int32_t* count, LineVertex* vertices, D3DXVECTOR3 centre, float halfSize,
                          D3DCOLOR colour, int32_t capacity);
};

extern DebugLineServices       g_DebugLineServices;
extern const DebugLineServices kGameDebugLineServices;
