/*
 * Builds and draws debug line lists. The appenders write vertex pairs into a caller's array under
 * its capacity, and FlushLineList hands the pairs to the draw function in g_LineListServices and
 * zeroes the count. The spawn-zone outlines in g_SpawnZones use the same append and draw path.
 * SetSpawnZones and ResetSpawnZoneOutlines clear the built flag. DrawSpawnZoneOutlines then builds
 * the outlines once g_bWorldStarted is set and, after that, redraws the stored vertices on each
 * call.
 */
#include "world/LineLists.h"

#include "engine/Direct3D.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "world/GameRules.h"

#include <cmath>

namespace
{
    void WriteLine(LineVertex* vertices, int32_t at, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                   D3DCOLOR colour)
    {
        // Both ends get an upward normal and the same colour; only their positions differ.
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        vertices[at].m_vPosition = from;
        vertices[at].m_vNormal = up;
        vertices[at].m_Colour = colour;
        vertices[at + 1].m_vPosition = to;
        vertices[at + 1].m_vNormal = up;
        vertices[at + 1].m_Colour = colour;
    }

    void DrawWithDevice(const LineVertex* vertices, int32_t lines)
    {
        // With no device the lines are skipped, and FlushLineList still zeroes the count.
        if (g_pD3DDevice == nullptr)
            return;
        g_pD3DDevice->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<uint32_t>(lines), vertices, sizeof(LineVertex));
    }

    // A side of a zone: n + 1 lines, the first of zero length, each further
    // one a cell on from the previous end.
    void AddZoneSide(SpawnZoneOutlines& zones, D3DXVECTOR3 start, const D3DXVECTOR3& step, int32_t cells,
                     D3DCOLOR colour)
    {
        D3DXVECTOR3 from = start;
        // Each append goes through the capacity check, so a zone too large for
        // kSpawnZoneLineCapacity is cut short instead of running past m_Vertices.
        AddLineToList(&zones.m_Count, zones.m_Vertices, from, from, colour, kSpawnZoneLineCapacity);
        for (int32_t i = 0; i < cells; ++i)
        {
            const D3DXVECTOR3 to = from + step;
            AddLineToList(&zones.m_Count, zones.m_Vertices, from, to, colour, kSpawnZoneLineCapacity);
            from = to;
        }
    }

    void AddZoneOutline(SpawnZoneOutlines& zones, const D3DXVECTOR3& spawn, int32_t cells, float y,
                        D3DCOLOR colour)
    {
        // The square is centred on the spawn point. For 30 cells, half is about 30 × 25.012 / 2 ≈
        // 375.18 units each way. Each outline takes 4 × (cells + 1) lines, which is 248 vertices
        // for 30 cells.
        const float half = cells * kTerrainCellSize / 2.0f;
        const D3DXVECTOR3 alongX(kTerrainCellSize, 0.0f, 0.0f), alongZ(0.0f, 0.0f, kTerrainCellSize);
        const float left = spawn.x - half, right = spawn.x + half;
        const float back = spawn.z - half, front = spawn.z + half;
        AddZoneSide(zones, D3DXVECTOR3(left, y, back), alongX, cells, colour);
        AddZoneSide(zones, D3DXVECTOR3(left, y, back), alongZ, cells, colour);
        AddZoneSide(zones, D3DXVECTOR3(left, y, front), alongX, cells, colour);
        AddZoneSide(zones, D3DXVECTOR3(right, y, back), alongZ, cells, colour);
    }

    int32_t BoundZoneCells(float cells)
    {
        if (!(cells >= 0.0f))   // negative or not a number
            return 0;
        // Fractions are cut toward zero: 12.7 gives 12, and 5000 gives 2048.
        if (cells > static_cast<float>(kMaxSpawnZoneCells))
            return kMaxSpawnZoneCells;
        return static_cast<int32_t>(cells);
    }
}

const LineListServices kDefaultLineListServices = { &DrawWithDevice };
LineListServices       g_LineListServices = kDefaultLineListServices;

LineVertex  g_LineVertices[kSharedLineCapacity];
D3DXVECTOR3 g_RayTestPoints[kRayTestPointCapacity];
int32_t     g_RayTestPointCount = 0;

// Both spawn points start unset, so nothing is drawn until SetSpawnZones. Both sizes and the
// height counter start at 30.
SpawnZoneOutlines g_SpawnZones = {
    D3DXVECTOR3(kSpawnPointNotSet, kSpawnPointNotSet, kSpawnPointNotSet),
    D3DXVECTOR3(kSpawnPointNotSet, kSpawnPointNotSet, kSpawnPointNotSet),
    kSpawnZoneDefaultCells, kSpawnZoneDefaultCells, kSpawnZoneDefaultCells, 0, 0, {} };

void AddLineToList(int32_t* count, LineVertex* vertices, D3DXVECTOR3 from, D3DXVECTOR3 to,
                   D3DCOLOR colour, int32_t capacity)
{
    // The check keeps room beyond the line being written. With capacity 7200, the last append that
    // fits starts at count 7194 and leaves the count at 7196.
    if (*count + 4 >= capacity)
        return;
    WriteLine(vertices, *count, from, to, colour);
    *count += 2;
}

void AddCrossToLineList(int32_t* count, LineVertex* vertices, D3DXVECTOR3 centre, float halfSize,
                        D3DCOLOR colour, int32_t capacity)
{
    // All three lines are written, or none.
    if (*count + 6 >= capacity)
        return;
    const float x = centre.x, y = centre.y, z = centre.z, s = halfSize;
    WriteLine(vertices, *count, D3DXVECTOR3(x - s, y, z), D3DXVECTOR3(x + s, y, z), colour);
    WriteLine(vertices, *count + 2, D3DXVECTOR3(x, y, z - s), D3DXVECTOR3(x, y, z + s), colour);
    WriteLine(vertices, *count + 4, D3DXVECTOR3(x, y - s, z), D3DXVECTOR3(x, y + s, z), colour);
    *count += 6;
}

void FlushLineList(int32_t* count, const LineVertex* vertices)
{
    // The count goes to 0 even when nothing was drawn, so the next user writes from vertex 0.
    if (*count > 0)
        g_LineListServices.m_pfnDrawLines(vertices, *count / 2);
    *count = 0;
}

void AddRayTestSegment(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    // Both ends are stored, or neither, so the pairs stay aligned.
    if (g_RayTestPointCount + 6 >= kRayTestPointCapacity)
        return;
    g_RayTestPoints[g_RayTestPointCount++] = a;
    g_RayTestPoints[g_RayTestPointCount++] = b;
}

void SetSpawnZones(const D3DXVECTOR3& blue, float blueCells, const D3DXVECTOR3& red, float redCells)
{
    g_SpawnZones.m_vBlueSpawn = blue;
    g_SpawnZones.m_vRedSpawn = red;
    g_SpawnZones.m_BlueCells = BoundZoneCells(blueCells);
    g_SpawnZones.m_RedCells = BoundZoneCells(redCells);
    // The new points are drawn only after a rebuild, which this reset sets up.
    ResetSpawnZoneOutlines();
}

void ResetSpawnZoneOutlines()
{
    g_SpawnZones.m_bBuilt = 0;
    g_SpawnZones.m_HeightCounter = kSpawnZoneDefaultCells;
}

void DrawSpawnZoneOutlines()
{
    SpawnZoneOutlines& zones = g_SpawnZones;
    // Only the x of each point is compared with kSpawnPointNotSet.
    if (zones.m_vBlueSpawn.x == kSpawnPointNotSet || zones.m_vRedSpawn.x == kSpawnPointNotSet)
        return;
    if (zones.m_bBuilt)
    {
        // Drawn again every frame, so the count stays.
        if (zones.m_Count > 0)
            g_LineListServices.m_pfnDrawLines(zones.m_Vertices, zones.m_Count / 2);
        return;
    }
    // Before the world starts nothing is drawn and the flag stays clear, so the build is tried
    // again on the next call. Freshly built outlines are first drawn on the call after the build.
    if (g_bWorldStarted)
        BuildSpawnZoneOutlines();
}

void BuildSpawnZoneOutlines()
{
    SpawnZoneOutlines& zones = g_SpawnZones;
    const int32_t blueCells = BoundZoneCells(static_cast<float>(zones.m_BlueCells));
    const int32_t redCells = BoundZoneCells(static_cast<float>(zones.m_RedCells));
    zones.m_Count = 0;
    for (int i = 0; i < 3; ++i)
    {
        // With the counter at 30 the outlines sit at 1553.5, 1543.5 and 1533.5, and the counter
        // ends at 0. A rebuild therefore restarts at 30 only after ResetSpawnZoneOutlines. Six
        // outlines of 30 cells take 1488 vertices.
        const float y = zones.m_HeightCounter + kSpawnZoneGroundLevel;
        AddZoneOutline(zones, zones.m_vBlueSpawn, blueCells, y, kBlueSpawnZoneColour);
        AddZoneOutline(zones, zones.m_vRedSpawn, redCells, y, kRedSpawnZoneColour);
        zones.m_HeightCounter -= 10;
    }
    zones.m_bBuilt = 1;
}
