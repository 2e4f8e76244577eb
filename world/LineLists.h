// world/LineLists.h
//
// The debug line lists. Every debug drawing of world-space lines (the world
// overlay, the editor's viewport overlay, the navigation, road, city,
// vehicle and camera debug drawings) appends line segments to a plain,
// statically allocated array of LineVertex records, counting the vertices it
// has written, then draws the whole array with one line-list draw (count / 2
// lines, stride 52) and sets the count back to 0 (FlushLineList).
//
// A list is an array of fixed capacity, a signed vertex count (always even;
// vertices 2k and 2k + 1 are the ends of line k) and the capacity, passed to
// every append. An append that does not fit is dropped without a message; a
// full array never grows, and nothing is allocated while drawing.
//
// The shared line array (g_LineVertices) is scratch memory: each user keeps
// its own count, writes from vertex 0 and flushes before it returns, so no
// user may expect it to hold anything when it starts. The ray-test point
// list holds raw segment ends that mesh ray tests record while
// gv_render_debuglines is 6; the world overlay turns them into lines.
//
// The spawn-zone outlines are the one list built once per world: the square
// zones of the two teams, three outlines each at 30, 20 and 10 units above
// ground, drawn by the world editor's viewports. They are built on the first
// drawing request after the world has started and redrawn from then on; a
// world reset (ResetSpawnZoneOutlines) or new spawn points
// (SetSpawnZones) have them built again. Zone sizes are bounded to 0 to
// kMaxSpawnZoneCells, so a damaged map cannot make the builder run for ever.
//
// A flush hands the array to the device through g_LineListServices, which a
// test may replace to see the vertices drawn (kDefaultLineListServices draws
// with the engine's device). The device must be in the debug-line state: no
// shaders, the LineVertex format, no texture in stage 0, lighting off.
//
// Threads: main thread only (frame rendering).
#pragma once

#include "physics/DebugLines.h"   // LineVertex
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const int32_t  kSharedLineCapacity      = 25000;   // vertices of g_LineVertices (1,300,000 bytes)
const int32_t  kSpawnZoneLineCapacity   = 7200;
const int32_t  kRayTestPointCapacity    = 24000;
const uint32_t kLineVertexFVF           = 0x352;   // XYZ | NORMAL | DIFFUSE | TEX3
const float    kSpawnPointNotSet        = -999999.0f;
const int32_t  kSpawnZoneDefaultCells   = 30;
const int32_t  kMaxSpawnZoneCells       = 2048;
const float    kTerrainCellSize         = 25.01220703125f;
const float    kSpawnZoneGroundLevel    = 1523.5f;
const D3DCOLOR kBlueSpawnZoneColour     = 0xFF1C3C68;
const D3DCOLOR kRedSpawnZoneColour      = 0xFFC41919;

// Appends the line from-to, both ends in the colour, while count + 4 stays
// below the capacity.
void AddLineToList(int32_t* count, LineVertex* vertices, D3DXVECTOR3 from, D3DXVECTOR3 to,
                   D3DCOLOR colour, int32_t capacity);

// Appends a three-axis cross (the x, z and y lines, in that order) of the
// half size around the centre, while count + 6 stays below the capacity.
void AddCrossToLineList(int32_t* count, LineVertex* vertices, D3DXVECTOR3 centre, float halfSize,
                        D3DCOLOR colour, int32_t capacity);

// Draws count / 2 lines of the list when it holds any, then count <- 0.
void FlushLineList(int32_t* count, const LineVertex* vertices);

struct LineListServices
{
    // One line-list draw of `lines` lines from the array (stride 52).
    void (*m_pfnDrawLines)(const LineVertex* vertices, int32_t lines);
};
extern LineListServices       g_LineListServices;
extern const LineListServices kDefaultLineListServices;

// The shared line array.
extern LineVertex g_LineVertices[kSharedLineCapacity];

// The ray-test point list: segment ends, pairs 2k and 2k + 1.
extern D3DXVECTOR3 g_RayTestPoints[kRayTestPointCapacity];
extern int32_t     g_RayTestPointCount;
// Appends the segment (two points) when count + 6 stays below the capacity.
void AddRayTestSegment(const D3DXVECTOR3& a, const D3DXVECTOR3& b);

// The spawn-zone outlines and the values they are built from.
struct SpawnZoneOutlines
{
    D3DXVECTOR3 m_vBlueSpawn;     // kSpawnPointNotSet each until a world sets it
    D3DXVECTOR3 m_vRedSpawn;
    int32_t     m_BlueCells;      // square side, terrain cells
    int32_t     m_RedCells;
    int32_t     m_HeightCounter;  // 30 after a reset, lowered by 10 per outline
    uint8_t     m_bBuilt;
    int32_t     m_Count;
    LineVertex  m_Vertices[kSpawnZoneLineCapacity];
};
extern SpawnZoneOutlines g_SpawnZones;

// New spawn points and sizes (the saved world, the editor's menu action):
// sizes bounded to 0..kMaxSpawnZoneCells, and the outlines built again on the
// next drawing request.
void SetSpawnZones(const D3DXVECTOR3& blue, float blueCells, const D3DXVECTOR3& red, float redCells);
// The world reset: the outlines are built again, from 30 units up.
void ResetSpawnZoneOutlines();
// Every frame from the editor's viewports: draws the outlines, or builds them
// once the world has started; nothing while either spawn point is not set.
void DrawSpawnZoneOutlines();
void BuildSpawnZoneOutlines();
