// city/CityDebugLines.h
//
// How the city's debug drawings (the road network, the procedural city)
// build their line lists. The lists, their append rules, the shared line
// array and the flush to the device are the world's debug line lists, which
// stand above the city; the drawings reach them through g_CityDebugLineServices,
// which the program fills in at start-up (program/GameHooksCityDebugLines.cpp).
// A list is an array of LineVertex records with its own vertex count and
// capacity, as everywhere else: an append that does not fit is dropped.
//
// Every entry must be set; the drawings check none of them for null. A test
// that wants other appends assigns a table of its own and puts
// kGameCityDebugLineServices back when it ends.
//
// Threads: main thread, inside the frame's render.
#pragma once

#include "physics/DebugLines.h"   // LineVertex
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

struct CityDebugLineServices
{
    // Appends the line from-to, both ends in the colour, while it fits below
    // the capacity.
    void (*m_pfnAddLine)(int32_t* count, LineVertex* vertices, D3DXVECTOR3 from, D3DXVECTOR3 to,
                         D3DCOLOR colour, int32_t capacity);
    // Appends a three-axis cross of the half size around the centre, while it
    // fits below the capacity.
    void (*m_pfnAddCross)(int32_t* count, LineVertex* vertices, D3DXVECTOR3 centre, float halfSize,
                          D3DCOLOR colour, int32_t capacity);
    // Draws count / 2 lines of the list when it holds any, then count <- 0.
    void (*m_pfnFlushLines)(int32_t* count, const LineVertex* vertices);
    // The shared line array (scratch memory that every user empties before
    // it returns) and its capacity in vertices.
    LineVertex* (*m_pfnGetSharedLines)(int32_t* capacity);
};

extern CityDebugLineServices       g_CityDebugLineServices;
extern const CityDebugLineServices kGameCityDebugLineServices;   // what the program fills in
