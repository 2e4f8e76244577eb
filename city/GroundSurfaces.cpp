// The ground-surface builder: alley or grass over every lot, plazas and
// parking lots over the sub-lots, the wall round the land outside the roads
// and the park fences with their gates, counted in one pass and written in
// the next.
#include "city/CityFloatRules.h"
#include "city/CityLots.h"
#include "city/ProceduralBuildings.h"
#include "city/RoadMeshPieces.h"
#include "engine/Console.h"
#include "platform/system/Random.h"

#include <cmath>
#include <cstdio>

namespace
{
    // Each corner is pushed outwards from its centre: 3 units for lots, 1 unit for sub-lots.
    const float kLotPush          = 3.0f;
    const float kSubLotPush       = 1.0f;
    // UVs are world x and z times these scales. At 0.015, one alley texture repeat spans about
    // 66.7 units.
    const float kAlleyTexScale    = 0.015f;
    const float kGrassTexScale    = 0.01f;
    const float kPlazaTexScale    = 0.025f;
    const float kWallSize         = 15.0f;
    const float kWallUScale       = 0.1f;
    const float kParkFenceSize    = 14.0f;
    const float kParkFenceUScale  = 0.075f;
    // The park gate leaves a gap of 15 units on each side of the closing side's midpoint, 30 units
    // in all.
    const float kGateHalfWidth    = 15.0f;
    // A fixed facing for the closing side's three posts; the posts on the other sides face along
    // their own side.
    const D3DXVECTOR3 kGatePostFacing(0.99f, 0.0f, 0.01f);

    enum SubLotSurface : uint8_t
    {
        SUBLOT_NONE    = 0,
        SUBLOT_PLAZA   = 1,
        SUBLOT_PARKING = 2,
    };

    D3DXVECTOR3 Ground(const CityPoint& p)
    {
        return D3DXVECTOR3(p.x, kCityGroundHeight, p.z);
    }

    // A lot triangle pushed outwards from the centre, textured in world space.
    void PutTriangles(int buffer, const std::vector<LotTriangle>& triangles, float cx, float cz, float push,
                      float texScale)
    {
        // Each corner moves `push` units along GroundUnit from the centre towards the corner. Its
        // UVs come from the pushed world position, so textures line up across separate pieces.
        const D3DXVECTOR3 centre(cx, kCityGroundHeight, cz);
        for (const LotTriangle& triangle : triangles)
            for (const CityPoint& corner : triangle.points)
            {
                const D3DXVECTOR3 p = Ground(corner) + GroundUnit(centre, Ground(corner)) * push;
                PutRoadVertex(buffer, MakeRoadVertex(p, p.x * texScale, p.z * texScale));
            }
    }

    // The surface of every sub-lot, decided once (the parking coin is drawn
    // in the counting pass) and used by both passes.
    struct GroundWalk
    {
        // False in the counting pass, true in the writing pass.
        bool                       writing;
        // One choice per sub-lot visited, in visit order, recorded during the counting pass.
        std::vector<SubLotSurface> surfaces;
        // The next choice to replay; WalkGround resets it to 0 before each pass.
        size_t                     next;
    };

    SubLotSurface SubLotSurfaceOf(GroundWalk* walk, const CitySubLot& sub)
    {
        // The writing pass replays the recorded choices in order. It must therefore visit the same
        // sub-lots in the same order as the counting pass, or the reservations and the written
        // vertices disagree.
        if (walk->writing)
            return walk->surfaces[walk->next++];
        SubLotSurface surface = SUBLOT_NONE;
        // A sub-lot with buildings becomes plaza. An empty one becomes parking when the random
        // draw is even, about half the time, and otherwise stays bare.
        if (sub.buildingCount > 0)
            surface = SUBLOT_PLAZA;
        else if (sys::rand() % 2 == 0)
            surface = SUBLOT_PARKING;
        walk->surfaces.push_back(surface);
        return surface;
    }

    void CoverLot(GroundWalk* walk, const CityLot& lot)
    {
        // Lots holding buildings get alley paving; the rest get grass.
        const int lotBuffer = lot.buildingCount > 0 ? ROAD_MESH_ALLEY : ROAD_MESH_GRASS;
        // The counting pass only adds sizes: three vertices per triangle.
        if (walk->writing)
            PutTriangles(lotBuffer, lot.triangles, lot.centerX, lot.centerZ, kLotPush,
                         lotBuffer == ROAD_MESH_ALLEY ? kAlleyTexScale : kGrassTexScale);
        else
            g_RoadMeshBuffers[lotBuffer].reserved += 3 * static_cast<int>(lot.triangles.size());
        // A park gets its grass but no sub-lot surfaces, and it draws no coins in either pass.
        if (lot.kind == kCityLotKindPark)
            return;
        for (const CitySubLot& sub : lot.subLots)
        {
            const SubLotSurface surface = SubLotSurfaceOf(walk, sub);
            if (surface == SUBLOT_NONE)
                continue;
            // Plaza and parking share kPlazaTexScale and the 1-unit push.
            const int buffer = surface == SUBLOT_PLAZA ? ROAD_MESH_PLAZA : ROAD_MESH_PARKING;
            if (walk->writing)
                PutTriangles(buffer, sub.triangles, sub.centerX, sub.centerZ, kSubLotPush, kPlazaTexScale);
            else
                g_RoadMeshBuffers[buffer].reserved += 3 * static_cast<int>(sub.triangles.size());
        }
    }

    // The counting pass reserves the model's vertex count; the writing pass stretches the piece
    // from a to b.
    void Panel(bool writing, int buffer, int model, const D3DXVECTOR3& a, const D3DXVECTOR3& b, float size,
               float uScale)
    {
        if (writing)
            AppendStretchedGroundTriangles(buffer, a, b, model, size, size, uScale);
        else
            g_RoadMeshBuffers[buffer].reserved += PieceVertexCount(model);
    }

    void Post(bool writing, int buffer, const D3DXVECTOR3& at, const D3DXVECTOR3& facing)
    {
        if (writing)
            AppendRotatedGroundTriangles(buffer, at, facing, kParkFenceSize, kParkFenceSize);
        else
            g_RoadMeshBuffers[buffer].reserved += PieceVertexCount(kFencePostModel);
    }

    void WallLargestLot(bool writing)
    {
        // A missing or out-of-range largest lot gets no wall.
        if (LargestLotIndex < 0 || LargestLotIndex >= static_cast<int>(g_CityLots.size()))
            return;
        const std::vector<CityPoint>& points = g_CityLots[static_cast<size_t>(LargestLotIndex)].points;
        // The modulo closes the outline: the last point joins back to the first, so n points give
        // n panels.
        for (size_t k = 0; k < points.size(); ++k)
            Panel(writing, ROAD_MESH_FENCE_0, kFencePanelModels[0], Ground(points[k]),
                  Ground(points[(k + 1) % points.size()]), kWallSize, kWallUScale);
    }

    // Panels and posts along every side but the closing one, which has a
    // gate in its middle between two posts.
    void FencePark(bool writing, const CityLot& lot)
    {
        const std::vector<CityPoint>& points = lot.points;
        const int model = kFencePanelModels[1];
        // An outline of fewer than two points gets no fence.
        if (points.size() < 2)
            return;
        // n points give n - 1 full sides, each with a panel and a post at its start that faces
        // along the side.
        for (size_t k = 0; k + 1 < points.size(); ++k)
        {
            const D3DXVECTOR3 a = Ground(points[k]), b = Ground(points[k + 1]);
            Panel(writing, ROAD_MESH_FENCE_1, model, a, b, kParkFenceSize, kParkFenceUScale);
            Post(writing, ROAD_MESH_FENCE_1, a, GroundUnit(a, b));
        }
        const D3DXVECTOR3 last = Ground(points.back()), first = Ground(points.front());
        const D3DXVECTOR3 middle = (last + first) * 0.5f;
        const D3DXVECTOR3 d = GroundUnit(last, first);
        // d points from the last corner to the first, so gateA lies on the last corner's side. For
        // a closing side 100 units long, the two panels run 35 units each and leave the 30-unit
        // gap.
        const D3DXVECTOR3 gateA = middle - d * kGateHalfWidth, gateB = middle + d * kGateHalfWidth;
        Panel(writing, ROAD_MESH_FENCE_1, model, last, gateA, kParkFenceSize, kParkFenceUScale);
        Panel(writing, ROAD_MESH_FENCE_1, model, first, gateB, kParkFenceSize, kParkFenceUScale);
        Post(writing, ROAD_MESH_FENCE_1, last, kGatePostFacing);
        Post(writing, ROAD_MESH_FENCE_1, gateA, kGatePostFacing);
        Post(writing, ROAD_MESH_FENCE_1, gateB, kGatePostFacing);
    }

    void WalkGround(GroundWalk* walk)
    {
        // Reset so each pass starts replaying the surface choices from the first one.
        walk->next = 0;
        // The largest lot is skipped here; it is walled instead of covered.
        for (size_t i = 0; i < g_CityLots.size(); ++i)
            if (static_cast<int>(i) != LargestLotIndex)
                CoverLot(walk, g_CityLots[i]);
        WallLargestLot(walk->writing);
        for (size_t i = 0; i < g_CityLots.size(); ++i)
            if (static_cast<int>(i) != LargestLotIndex && g_CityLots[i].kind == kCityLotKindPark)
                FencePark(walk->writing, g_CityLots[i]);
    }

    struct GroundTexts
    {
        int         buffer;
        const char* name;
        const char* warning;
        const char* failure;
    };
    // The label and messages for each ground buffer, used when the buffer is opened at its
    // reserved size.
    const GroundTexts kGroundBuffers[4] = {
        { ROAD_MESH_ALLEY, "Road Alley", "WARNING: No Road Alley Vertices Found!", "Failed to create road alley vertex buffer." },
        { ROAD_MESH_GRASS, "Grass", "WARNING: No Grass Vertices Found!", "Failed to create grass vertex buffer." },
        { ROAD_MESH_PLAZA, "Plaza", "WARNING: No Plaza Vertices Found!", "Failed to create plaza vertex buffer." },
        { ROAD_MESH_PARKING, "Parking Lot", "WARNING: No Parking Lot Vertices Found!",
          "Failed to create parking lot vertex buffer." },
    };

    void OpenGroundBuffers()
    {
        char line[160], warning[80];
        for (const GroundTexts& t : kGroundBuffers)
        {
            // The count comes from the counting pass; the triangle figure is count / 3.
            const int count = g_RoadMeshBuffers[t.buffer].reserved;
            snprintf(line, sizeof(line), "Creating %s Vertex Buffer - %d Vertices (%d triangles)!", t.name, count,
                     count / 3);
            OpenRoadMeshBuffer(t.buffer, line, t.warning, t.failure);
        }
        for (int type = 0; type < kFenceTypes; ++type)
        {
            const int count = g_RoadMeshBuffers[ROAD_MESH_FENCE_0 + type].reserved;
            snprintf(line, sizeof(line), "Creating Fence [ Type %d ] Vertex Buffer - %d Vertices (%d triangles)!", type,
                     count, count / 3);
            snprintf(warning, sizeof(warning), "WARNING: No Fence Type %d Vertices Found!", type);
            OpenRoadMeshBuffer(ROAD_MESH_FENCE_0 + type, line, warning, "Failed to create fence vertex buffer.");
        }
    }

    const char* GroundBufferName(int buffer)
    {
        static const char* const kNames[8] = { "Road Alley", "Grass", "Plaza", "Parking Lot",
                                               "Fence Type 0", "Fence Type 1", "Fence Type 2", "Fence Type 3" };
        // The names follow buffer order from kRoadMeshFirstGround, four ground buffers and then
        // four fence types, so buffer must lie in that range.
        return kNames[buffer - kRoadMeshFirstGround];
    }
}

void CreateGroundSurfaceVertexBuffers()
{
    // The old buffers are released first, so a rebuild starts empty.
    ReleaseGroundSurfaceVertexBuffers();
    if (RoadMeshDevice() == nullptr)
    {
        g_Console.Printf("WARNING: No device, no ground-surface vertex buffers created!");
        return;
    }
    // Starts with next at 0 and no surface choices; the counting pass records them.
    GroundWalk walk = {};
    walk.writing = false;
    // Pass one only sums the reserved vertex counts, the buffers are then opened at those sizes,
    // and pass two writes the vertices.
    WalkGround(&walk);
    OpenGroundBuffers();
    walk.writing = true;
    WalkGround(&walk);
    for (int b = kRoadMeshFirstGround; b < ROAD_MESH_BUFFERS; ++b)
    {
        CloseRoadMeshBuffer(b, GroundBufferName(b));
        // The draw count is taken from what the writing pass actually put in, not from the
        // reservation.
        g_RoadMeshBuffers[b].count = g_RoadMeshBuffers[b].written;
    }
}

void ReleaseGroundSurfaceVertexBuffers()
{
    for (int b = kRoadMeshFirstGround; b < ROAD_MESH_BUFFERS; ++b)
        ReleaseRoadMeshBuffer(b);
}
