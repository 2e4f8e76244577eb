// The 3D road builder: road pieces along every road, street extras beside
// them, and junction, corner, crossing and sidewalk pieces at every
// intersection, counted in one pass and written in the next.
#include "city/CityFloatRules.h"
#include "city/RoadMeshPieces.h"
#include "city/RoadRendering.h"
#include "city/RoadSystem.h"
#include "engine/Console.h"
#include "platform/d3d9/D3DXMath.h"
#include "engine/Direct3D.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/system/Random.h"

#include <cmath>
#include <cstdio>

namespace
{
    // Each segment is cut into floor(length / 35) steps. A length of 100 gives 2 steps at
    // fractions 0, 0.5 and 1; a segment shorter than 35 lays nothing.
    const float kRoadStepLength       = 35.0f;
    // v grows with distance: a step 35 long adds 0.7.
    const float kRoadVPerMetre        = 0.02f;
    const float kExtrasClearance      = 120.0f;   // from the nearest intersection
    const float kBuiltRoadWidth       = 110.0f;
    const float kCornerScale          = 9.0f;
    const float kCrossingInset        = 0.9f;
    const float kCrossingReach        = 75.0f;
    const float kCrossingWidth        = 8.0f;
    const float kCrossingVScale       = 0.1f;
    const float kSidewalkClearance    = 40.0f;
    const float kJunctionTextureScale = 0.0045f;
    // Extras of kind 2 are placed on both sides of the road at once.
    const int   kDoubleSidedKind      = 2;

    struct StreetExtraKind
    {
        float spacing;
        float sideOffset;
        float startDistance;
    };
    // Per kind: distance between placements, distance to the side, and the run a road starts with.
    // Kind 1 starts at its spacing, so it can place at a road's first step clear of intersections.
    const StreetExtraKind kExtraKinds[kStreetExtraKinds] = {
        { 100.0f, 25.0f, 0.0f }, { 150.0f, 50.0f, 150.0f }, { 60.0f, 77.5f, 0.0f },
        { 150.0f, 50.0f, 100.0f }, { 150.0f, 50.0f, 50.0f },
    };

    // placements carries across roads, so side alternation continues from road to road. The other
    // fields are reset at the start of each road in WalkRoad.
    struct RoadWalk
    {
        bool   writing;
        int    placements;                      // street extras placed, all roads
        float  extrasRun[kStreetExtraKinds];
        float  vOffset;
        bool   hasPrevious;
        TurnXZ previous;
    };

    // The counting pass reserves a whole piece per step. The writing pass lays nothing on a road's
    // first step but records its turn. Later pieces bend: the near end (local z below 0.5) follows
    // the previous step and the far end follows this one, so pieces join.
    void LayRoadStep(RoadWalk* walk, const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, float length)
    {
        const CD3DSkinnedMesh* piece = GetPieceModel(kRoadPieceModel);
        if (!walk->writing)
        {
            g_RoadMeshBuffers[ROAD_MESH_3D_ROAD].reserved += PieceVertexCount(kRoadPieceModel);
            return;
        }
        if (piece)
        {
            const TurnXZ current = FacingTurn(GroundUnit(p1, p0));
            if (walk->hasPrevious)
                for (const SkinnedVertex& v : piece->m_SourceVertices)
                {
                    const TurnXZ& turn = v.position[2] >= 0.5f ? current : walk->previous;
                    const D3DXVECTOR3 p = p0 + Turn(turn, D3DXVECTOR3(v.position[0], v.position[1], v.position[2] * length));
                    PutRoadVertex(ROAD_MESH_3D_ROAD, MakeRoadVertex(p, v.texCoord[0], v.texCoord[1] + walk->vOffset));
                    // Every laid road vertex is also appended to RoadSurfacePoints.
                    RoadSurfacePoints.push_back(p);
                }
            walk->previous = current;
            walk->hasPrevious = true;
        }
        // v advances even without a piece model, so texture placement does not depend on it.
        walk->vOffset += kRoadVPerMetre * length;
    }

    // An even placement total puts the extra at -n and an odd one at +n. Kind 2 adds 2 and keeps
    // the parity, so the next single extra lands on the same side as the one before.
    void PlaceStreetExtra(RoadWalk* walk, int kind, const D3DXVECTOR3& p0, const D3DXVECTOR3& p1)
    {
        if (!walk->writing)
        {
            g_RoadMeshBuffers[ROAD_MESH_EXTRAS].reserved +=
                kStreetExtraVertices * (kind == kDoubleSidedKind ? 2 : 1);
            return;
        }
        const D3DXVECTOR3 forward = GroundUnit(p1, p0);
        D3DXVECTOR3 n = TurnedRight(forward) * kExtraKinds[kind].sideOffset;
        if (walk->placements % 2 == 0)
            n = -n;
        const float angle = -(HeadingDegrees(forward) + 90.0f);
        AppendRotatedModelTriangles(ROAD_MESH_EXTRAS, p0 + n, 1.0f, angle, kind);
        if (kind == kDoubleSidedKind)
        {
            AppendRotatedModelTriangles(ROAD_MESH_EXTRAS, p0 - n, 1.0f, angle, kind);
            walk->placements += 2;
        }
        else
            walk->placements += 1;
    }

    // Near an intersection the runs are not advanced either. Example for kind 0 (spacing 100,
    // start 0) with 35-long steps: run 0, 35, 70, 105, then it places and resets, so one extra
    // every fourth step.
    void LayStreetExtras(RoadWalk* walk, const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, float length)
    {
        int nearest = -1;
        if (FindNearestIntersection(p0, &nearest) < kExtrasClearance)
            return;
        for (int kind = 0; kind < kStreetExtraKinds; ++kind)
        {
            if (walk->extrasRun[kind] >= kExtraKinds[kind].spacing)
            {
                PlaceStreetExtra(walk, kind, p0, p1);
                walk->extrasRun[kind] = 0.0f;
            }
            else
                walk->extrasRun[kind] += length;
        }
    }

    // In the writing pass the road's draw call records the first vertex it writes, and its
    // triangle count is set once all its segments are laid.
    void WalkRoad(RoadWalk* walk, size_t roadIndex)
    {
        for (int kind = 0; kind < kStreetExtraKinds; ++kind)
            walk->extrasRun[kind] = kExtraKinds[kind].startDistance;
        walk->vOffset = 0.0f;
        walk->hasPrevious = false;
        RoadMeshBuffer& road = g_RoadMeshBuffers[ROAD_MESH_3D_ROAD];
        if (walk->writing)
            g_RoadDrawCalls[roadIndex] = { road.written, 0, 1 };
        for (const RoadSegment& segment : g_RoadPaths[roadIndex].segments)
        {
            // Truncation drops the remainder of each segment; its end is still reached, since the
            // last step ends at fraction 1.
            const int steps = static_cast<int>(segment.length / kRoadStepLength);
            for (int k = 0; k < steps; ++k)
            {
                const D3DXVECTOR3 p0 = SvgToWorld(static_cast<float>(k) / static_cast<float>(steps), segment);
                const D3DXVECTOR3 p1 = SvgToWorld(static_cast<float>(k + 1) / static_cast<float>(steps), segment);
                const D3DXVECTOR3 span = p1 - p0;
                const float length = D3DXVec3Length(&span);
                LayRoadStep(walk, p0, p1, length);
                LayStreetExtras(walk, p0, p1, length);
            }
        }
        if (walk->writing)
            g_RoadDrawCalls[roadIndex].triangleCount = (road.written - g_RoadDrawCalls[roadIndex].firstVertex) / 3;
    }

    // The junction piece, scaled by the radius, turned along cross line 0,
    // textured in world space.
    void LayJunctionPiece(const RoadIntersection& junction, float r1, float r2)
    {
        const CD3DSkinnedMesh* piece = GetPieceModel(kJunctionPieceModel);
        if (!piece)
            return;
        const D3DXVECTOR3& a = junction.crossLines[0][0];
        const D3DXVECTOR3& b = junction.crossLines[0][1];
        const TurnXZ turn = MakeTurnRadians(-std::atan2(b.z - a.z, b.x - a.x));
        const float s = junction.radius;
        for (const SkinnedVertex& v : piece->m_SourceVertices)
        {
            const D3DXVECTOR3 p =
                junction.position + Turn(turn, D3DXVECTOR3(v.position[0] * s, v.position[1], v.position[2] * s));
            RoadSurfacePoints.push_back(p);
            PutRoadVertex(ROAD_MESH_INTERSECTION,
                          MakeRoadVertex(p, r2 + p.x * kJunctionTextureScale, r1 + p.z * kJunctionTextureScale));
        }
    }

    // Each corner piece is scaled 9 in x and z and turned by the direction from the corner to the
    // junction centre.
    void LayCorners(const RoadIntersection& junction)
    {
        const CD3DSkinnedMesh* piece = GetPieceModel(kJunctionCornerModel);
        // Returns when the corner buffer is not locked, so no piece is turned for a buffer that
        // cannot take it.
        if (!piece || g_RoadMeshBuffers[ROAD_MESH_CORNERS].locked == nullptr)
            return;
        for (int c = 0; c < junction.cornerCount && c < kMaxIntersectionCorners; ++c)
        {
            const D3DXVECTOR3& k = junction.corners[c];
            const D3DXVECTOR3 d = GroundUnit(k, junction.position);
            const TurnXZ turn = MakeTurnRadians(-std::atan2(d.z, d.x));
            for (const SkinnedVertex& v : piece->m_SourceVertices)
            {
                const D3DXVECTOR3 local(v.position[0] * kCornerScale, v.position[1], v.position[2] * kCornerScale);
                PutRoadVertex(ROAD_MESH_CORNERS, MakeRoadVertex(k + Turn(turn, local), v.texCoord[0], v.texCoord[1]));
            }
        }
    }

    void LayCrossingsAndSidewalks(const RoadIntersection& junction)
    {
        const int exits = junction.exitCount < kMaxIntersectionExits ? junction.exitCount : kMaxIntersectionExits;
        const D3DXVECTOR3& c = junction.position;
        for (int e = 0; e < exits; ++e)
        {
            const D3DXVECTOR3& j = junction.exits[e];
            // Each crossing sits 0.9 of the way from centre to exit. It spans 75 to either side
            // across the exit direction (150 in all) and is 8 wide.
            const D3DXVECTOR3 q = c + (j - c) * kCrossingInset;
            const D3DXVECTOR3 n = TurnedRight(GroundUnit(c, j));
            AppendStretchedModelTriangles(ROAD_MESH_EXTRAS, q + n * kCrossingReach, q - n * kCrossingReach,
                                          kCrossingModel, kCrossingWidth, kCrossingVScale);
        }
        // Sidewalk strips are laid only at junctions of two or three exits, matching what
        // CountJunction reserved.
        if (exits != 2 && exits != 3)
            return;
        const float s = junction.radius;
        for (int e = 0; e < exits; ++e)
        {
            const D3DXVECTOR3 d = GroundUnit(c, junction.exits[e]);
            // The strip is centred one radius from the centre, opposite exit e. It is skipped when
            // any exit lies within 40 units of that point.
            const D3DXVECTOR3 side = c - d * s;
            // Starting value above any expected distance, so the first exit always sets nearest.
            float nearest = 99999.0f;
            for (int other = 0; other < exits; ++other)
            {
                const D3DXVECTOR3 apart = junction.exits[other] - side;
                nearest = std::fmin(nearest, D3DXVec3Length(&apart));
            }
            if (nearest <= kSidewalkClearance)
                continue;
            const D3DXVECTOR3 n = TurnedRight(d);
            AppendStretchedModelTriangles(ROAD_MESH_CORNERS, side + n * s, side - n * s, kSidewalkStripModel,
                                          kCrossingWidth, kCrossingVScale);
        }
    }

    // The counting pass reserves one sidewalk strip per exit where two or
    // three roads join: the writing pass may lay one at every exit.
    void CountJunction(const RoadIntersection& junction)
    {
        const int exits = junction.exitCount < kMaxIntersectionExits ? junction.exitCount : kMaxIntersectionExits;
        const int corners = junction.cornerCount < kMaxIntersectionCorners ? junction.cornerCount : kMaxIntersectionCorners;
        // Counted from the same clamped exit and corner numbers that the writing helpers loop
        // over.
        g_RoadMeshBuffers[ROAD_MESH_INTERSECTION].reserved += PieceVertexCount(kJunctionPieceModel);
        g_RoadMeshBuffers[ROAD_MESH_EXTRAS].reserved += PieceVertexCount(kCrossingModel) * exits;
        g_RoadMeshBuffers[ROAD_MESH_CORNERS].reserved += PieceVertexCount(kJunctionCornerModel) * corners;
        if (exits == 2 || exits == 3)
            g_RoadMeshBuffers[ROAD_MESH_CORNERS].reserved += PieceVertexCount(kSidewalkStripModel) * exits;
    }

    void WalkJunctions(bool writing)
    {
        for (const RoadIntersection& junction : g_RoadIntersections)
        {
            // Each value is (rand % 32767) / 32767 times 200, so it falls in [0, 200). Both passes
            // draw two values per junction, though only the writing pass uses them.
            const float r1 = static_cast<float>(sys::rand() % 32767) / 32767.0f * 200.0f;
            const float r2 = static_cast<float>(sys::rand() % 32767) / 32767.0f * 200.0f;
            if (!writing)
            {
                CountJunction(junction);
                continue;
            }
            LayJunctionPiece(junction, r1, r2);
            LayCorners(junction);
            LayCrossingsAndSidewalks(junction);
        }
    }

    // A fresh walk per pass restarts runs and placement parity. Both passes therefore place extras
    // at the same steps and the reservations match the writes.
    void WalkAll(bool writing)
    {
        RoadWalk walk = {};
        walk.writing = writing;
        for (size_t h = 0; h < g_RoadPaths.size(); ++h)
            WalkRoad(&walk, h);
        WalkJunctions(writing);
    }

    struct BufferTexts
    {
        int         buffer;
        const char* name;
        const char* warning;
        const char* failure;
    };
    // Buffers are opened and closed in this order, with the texts used for their log lines.
    const BufferTexts kRoadBuffers[4] = {
        { ROAD_MESH_3D_ROAD, "3D Road", "WARNING: No 3D Road Vertices Found!", "Failed to create 3D road vertex buffer." },
        { ROAD_MESH_CORNERS, "Corner/Sidewalk", "WARNING: No Road Corner Vertices Found!",
          "Failed to create Corner/Sidewalk road vertex buffer." },
        { ROAD_MESH_INTERSECTION, "3D Road Intersection", "WARNING: No 3D Road Intersection Vertices Found!",
          "Failed to create 3D road intersection vertex buffer." },
        { ROAD_MESH_EXTRAS, "3D Road Extras", "WARNING: No 3D Road Extras Vertices Found!",
          "Failed to create 3D road extras vertex buffer." },
    };

    // Each log line is built in a 160-byte buffer; snprintf truncates anything longer.
    void OpenRoadBuffers()
    {
        char line[160];
        for (const BufferTexts& t : kRoadBuffers)
        {
            const int count = g_RoadMeshBuffers[t.buffer].reserved;
            if (t.buffer == ROAD_MESH_3D_ROAD)
                snprintf(line, sizeof(line), "Creating 3D Road Vertex Buffer - %d Vertices (%d triangles), %d Draw Calls!",
                         count, count / 3, static_cast<int>(g_RoadDrawCalls.size()));
            else
                snprintf(line, sizeof(line), "Creating %s Vertex Buffer - %d Vertices (%d triangles)!", t.name, count,
                         count / 3);
            OpenRoadMeshBuffer(t.buffer, line, t.warning, t.failure);
        }
    }
}

IDirect3DDevice9* RoadMeshDevice()
{
    return g_pD3DDevice;
}

void ResetRoadWidth()
{
    g_fRoadWidth = kBuiltRoadWidth;
}

void Create3DRoadVertexBuffers()
{
    // Releasing first resets every buffer's counts and clears the draw calls, so repeated builds
    // start from zero.
    Release3DRoadVertexBuffers();
    IDirect3DDevice9* device = RoadMeshDevice();
    if (device)
    {
        if (FAILED(device->CreateVertexDeclaration(kRoadVertexElements, &g_pRoadVertexDeclaration)))
        {
            g_Console.Printf("ERROR! Failed to create the road vertex declaration.");
            g_pRoadVertexDeclaration = nullptr;
        }
        ResetRoadWidth();
    }
    // One draw call per road must exist before the writing pass, which indexes g_RoadDrawCalls by
    // road.
    g_RoadDrawCalls.assign(g_RoadPaths.size(), RoadDrawCall{ 0, 0, 0 });
    // Counting pass first: OpenRoadBuffers sizes each buffer from the reservations it leaves.
    WalkAll(false);
    OpenRoadBuffers();
    WalkAll(true);
    for (const BufferTexts& t : kRoadBuffers)
        CloseRoadMeshBuffer(t.buffer, t.name);
    // The 3D road buffer's count is its reservation when it exists; the other three use the
    // vertices actually written.
    g_RoadMeshBuffers[ROAD_MESH_3D_ROAD].count = g_RoadMeshBuffers[ROAD_MESH_3D_ROAD].buffer
                                                      ? g_RoadMeshBuffers[ROAD_MESH_3D_ROAD].reserved
                                                      : 0;
    for (int b = ROAD_MESH_CORNERS; b <= ROAD_MESH_EXTRAS; ++b)
        g_RoadMeshBuffers[b].count = g_RoadMeshBuffers[b].written;
}

// Street surface maps and draw calls go first, then all four mesh buffers are unlocked, released
// and reset, then the vertex declaration is released.
void Release3DRoadVertexBuffers()
{
    ReleaseStreetSurfaceMaps();
    g_RoadDrawCalls.clear();
    for (int b = ROAD_MESH_3D_ROAD; b <= ROAD_MESH_EXTRAS; ++b)
        ReleaseRoadMeshBuffer(b);
    if (g_pRoadVertexDeclaration)
        g_pRoadVertexDeclaration->Release();
    g_pRoadVertexDeclaration = nullptr;
}
