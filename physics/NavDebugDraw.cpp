// physics/NavDebugDraw.cpp
//
// The navigation debug drawing and the builder's part of it.
#include "physics/NavDebugDraw.h"
#include "physics/DebugLines.h"

#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "physics/NavInputGeometry.h"
#include "physics/NavMesh.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "physics/TileNavMesh.h"

#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// Vertices come in pairs, one pair per line, as the line-list draw in FlushNavDebugLines expects.
LineVertex g_NavDebugLines[kNavDebugLineCapacity];
// Counts vertices, not lines; every flush and every render pass sets it back to 0.
int32_t    g_NavDebugLineCount = 0;

namespace
{
    const float kPi = 3.14159265f;

    void AddLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DCOLOR colour)
    {
        // The capacity goes to the service along with the buffer and the count it updates.
        g_DebugLineServices.m_pfnAddLine(&g_NavDebugLineCount, g_NavDebugLines, from, to, colour,
                                         kNavDebugLineCapacity);
    }

    void FlushAt(int threshold)
    {
        // Callers flush at thresholds below the 1000-vertex capacity so the lines they add next
        // still fit.
        if (g_NavDebugLineCount >= threshold)
            FlushNavDebugLines();
    }

    unsigned char ColourByte(float component)
    {
        // Scales a 0..1 component to a byte, clamping out-of-range input and rounding: 0.5 gives
        // 127.5, which rounds to 128.
        return static_cast<unsigned char>(std::lround(std::clamp(component * 255.0f, 0.0f, 255.0f)));
    }

    // The detail triangles of every ground polygon of a tile.
    void DrawTilePolys(const dtMeshTile* tile)
    {
        const dtMeshHeader* header = tile->header;
        for (int i = 0; i < header->polyCount; ++i)
        {
            const dtPoly& poly = tile->polys[i];
            // Off-mesh connection polygons have no detail triangles, so they are skipped before
            // the detail mesh is looked up.
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
                continue;
            const dtPolyDetail& detail = tile->detailMeshes[i];
            for (int j = 0; j < detail.triCount; ++j)
            {
                // Each detail triangle takes four bytes, three vertex indices and a flags byte,
                // hence the factor of 4.
                const unsigned char* t = &tile->detailTris[(detail.triBase + j) * 4];
                D3DXVECTOR3 corners[3];
                for (int k = 0; k < 3; ++k)
                {
                    // An index below the polygon's vertex count names one of its own vertices; a
                    // larger one names a detail vertex. With 4 polygon vertices, index 5 reads
                    // detail vertex vertBase + 1.
                    const float* v = t[k] < poly.vertCount
                                         ? &tile->verts[poly.verts[t[k]] * 3]
                                         : &tile->detailVerts[(detail.vertBase + t[k] - poly.vertCount) * 3];
                    corners[k] = D3DXVECTOR3(v[0], v[1], v[2]);
                }
                // Flushing at 968 leaves room for this triangle's six vertices. Each triangle
                // draws all three edges, so an edge shared by two triangles is drawn twice.
                FlushAt(kNavDebugPolyFlushAt);
                AddLine(corners[0], corners[1], kNavDebugPolyColour);
                AddLine(corners[1], corners[2], kNavDebugPolyColour);
                AddLine(corners[2], corners[0], kNavDebugPolyColour);
            }
        }
    }
}

void RenderNavMeshDebugLines()
{
    if (gv_debug_ai_nav <= 0.0f || g_pTileNavMesh == nullptr)
        return;
    // Depth testing is switched off so the lines show through the scene's geometry.
    g_NavDebugLineCount = 0;
    if (g_pD3DDevice != nullptr)
        g_pD3DDevice->SetRenderState(D3DRS_ZENABLE, 0);
    g_pTileNavMesh->Render();
    // Fewer than two vertices cannot form a line, so nothing is drawn.
    if (g_NavDebugLineCount >= 2)
        FlushNavDebugLines();
    g_NavDebugLineCount = 0;
    if (g_pD3DDevice != nullptr)
        g_pD3DDevice->SetRenderState(D3DRS_ZENABLE, 0);
}

void TileNavMesh::Render()
{
    std::memset(static_cast<void*>(g_NavDebugLines), 0, sizeof(g_NavDebugLines));
    g_NavDebugLineCount = 0;
    // Values of gv_debug_ai_nav above 1 skip both parts, so only values in (0, 1] draw anything.
    if (m_pInputGeometry != nullptr && m_pInputGeometry->m_mesh != nullptr && gv_debug_ai_nav <= 1.0f)
    {
        const float colour[4] = { 1.0f, 0.0f, 1.0f, 1.0f };
        AddNavDebugBox(m_pInputGeometry->m_MeshBoundsMin, m_pInputGeometry->m_MeshBoundsMax, colour);
        FlushNavDebugLines();
    }
    // The pathfinding window's "Visualize Generated NavMesh" hides the mesh.
    if (m_pNavMesh != nullptr && gv_debug_ai_nav <= 1.0f && g_NavBuilderFlags.navMeshView)
    {
        const dtNavMesh* mesh = m_pNavMesh;
        // Empty tile slots have no header and are skipped.
        for (int i = 0; i < mesh->getMaxTiles(); ++i)
        {
            const dtMeshTile* tile = mesh->getTile(i);
            if (tile != nullptr && tile->header != nullptr)
                DrawTilePolys(tile);
        }
        FlushNavDebugLines();
    }
}

void FlushNavDebugLines()
{
    // With no device the buffered lines are dropped, since the count is reset either way.
    if (g_NavDebugLineCount >= 2 && g_pD3DDevice != nullptr)
    {
        g_pD3DDevice->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX3);
        // The division leaves out an odd trailing vertex: 7 vertices make 3 lines.
        g_pD3DDevice->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<uint32_t>(g_NavDebugLineCount / 2), g_NavDebugLines,
                                      sizeof(LineVertex));
    }
    g_NavDebugLineCount = 0;
}

void AddNavDebugBox(const float* boundsMin, const float* boundsMax, const float* colour)
{
    // Components arrive in R, G, B, A order and are packed as A, R, G, B bytes, so magenta {1, 0,
    // 1, 1} becomes 0xFFFF00FF.
    const D3DCOLOR packed = static_cast<D3DCOLOR>(ColourByte(colour[3])) << 24 |
                            static_cast<D3DCOLOR>(ColourByte(colour[0])) << 16 |
                            static_cast<D3DCOLOR>(ColourByte(colour[1])) << 8 | ColourByte(colour[2]);
    const float* b[2] = { boundsMin, boundsMax };
    D3DXVECTOR3 corner[8];
    // Bit 0 of the corner index picks the x bound, bit 1 the y bound and bit 2 the z bound, so
    // corner 5 is (max x, min y, max z).
    for (int i = 0; i < 8; ++i)
        corner[i] = D3DXVECTOR3(b[i & 1][0], b[(i >> 1) & 1][1], b[(i >> 2) & 1][2]);
    // The two corners of each pair differ in one bit: the first four edges run along x, the next
    // four along y, the last four along z.
    static const int kEdges[12][2] = { { 0, 1 }, { 2, 3 }, { 4, 5 }, { 6, 7 }, { 0, 2 }, { 1, 3 },
                                       { 4, 6 }, { 5, 7 }, { 0, 4 }, { 1, 5 }, { 2, 6 }, { 3, 7 } };
    for (const auto& edge : kEdges)
    {
        FlushAt(kNavDebugFlushAt);
        AddLine(corner[edge[0]], corner[edge[1]], packed);
    }
}

void DrawNavOffMeshLinks(const CNavInputGeometry* geometry, bool drawArcs)
{
    if (geometry == nullptr)
        return;
    const int kSegments = 8;
    for (int i = 0; i < geometry->m_OffMeshLinkCount; ++i)
    {
        const float* v = &geometry->m_OffMeshLinkVerts[i * 6];
        const D3DXVECTOR3 ends[2] = { D3DXVECTOR3(v[0], v[1], v[2]), D3DXVECTOR3(v[3], v[4], v[5]) };
        const float radius = geometry->m_OffMeshLinkRadii[i];
        // A nonzero direction draws the link white; otherwise it is drawn in 0xFF00C0FF.
        const D3DCOLOR colour = geometry->m_OffMeshLinkDirections[i] != 0 ? 0xFFFFFFFF : 0xFF00C0FF;
        for (const D3DXVECTOR3& end : ends)
        {
            // Each end adds a 0.2-high marker and eight circle segments, 18 vertices in all.
            // Flushing at 968 keeps them inside the 1000-vertex buffer.
            FlushAt(kNavDebugFlushAt - 2 * kSegments);
            AddLine(end, D3DXVECTOR3(end.x, end.y + 0.2f, end.z), colour);
            for (int s = 0; s < kSegments; ++s)
            {
                // Eight segments of 45 degrees each close the circle, drawn 0.1 above the end
                // point.
                const float a0 = 2.0f * kPi * s / kSegments;
                const float a1 = 2.0f * kPi * (s + 1) / kSegments;
                AddLine(D3DXVECTOR3(end.x + std::cos(a0) * radius, end.y + 0.1f, end.z + std::sin(a0) * radius),
                        D3DXVECTOR3(end.x + std::cos(a1) * radius, end.y + 0.1f, end.z + std::sin(a1) * radius),
                        colour);
            }
        }
        if (drawArcs)
        {
            FlushAt(kNavDebugFlushAt - 2 * kSegments);
            D3DXVECTOR3 previous = ends[0];
            // The arc's peak height is a quarter of the horizontal distance between the ends.
            const float lift = 0.25f * std::sqrt((ends[1].x - ends[0].x) * (ends[1].x - ends[0].x) +
                                                 (ends[1].z - ends[0].z) * (ends[1].z - ends[0].z));
            for (int s = 1; s <= kSegments; ++s)
            {
                const float t = static_cast<float>(s) / kSegments;
                // The term 4t(1-t) is 0 at both ends and 1 at t = 0.5. So with ends 8 apart
                // horizontally, the midpoint rises 2 above the straight line between them.
                const D3DXVECTOR3 next(ends[0].x + (ends[1].x - ends[0].x) * t,
                                       ends[0].y + (ends[1].y - ends[0].y) * t + lift * 4.0f * t * (1.0f - t),
                                       ends[0].z + (ends[1].z - ends[0].z) * t);
                AddLine(previous, next, colour);
                previous = next;
            }
        }
    }
    // The final flush draws whatever remains, so the function leaves the buffer empty.
    FlushNavDebugLines();
}

// Without the game (the physics' own tests) the table answers that there is
// nothing: the program fills it with the game's answers before main runs.
constinit DebugLineServices g_DebugLineServices = {
    [](int32_t*, LineVertex*, D3DXVECTOR3, D3DXVECTOR3, D3DCOLOR, int32_t) {},
    [](int32_t*, LineVertex*, D3DXVECTOR3, float, D3DCOLOR, int32_t) {},
};
