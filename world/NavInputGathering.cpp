// world/NavInputGathering.cpp
//
// The two passes of the input gathering. Pass 0 counts what every source
// gives, pass 1 writes it into arrays of exactly the counted sizes; every
// write is checked against those sizes, so a source that gives more in the
// second pass than in the first is cut off with an error instead of running
// past the arrays.
#include "engine/Console.h"
#include "world/NavInputGathering.h"

#include "city/CityLots.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DXModel.h"
#include "physics/NavInputGeometry.h"
#include "physics/NavMesh.h"
#include "platform/d3d9/D3DXMath.h"
#include "terrain/Fences.h"
#include "terrain/GPUBuildings.h"
#include "terrain/GPUFoliage.h"
#include "terrain/TerrainTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// When either of the first two options is set, GatherFoliage adds no foliage. The array is
// zero-initialised, so foliage is gathered by default.
bool            g_NavFoliageWorldOptions[kNavFoliageWorldOptions] = {};

namespace
{
    // Fences stand on this height, and the final bounds are centred on it vertically.
    const float kGroundHeight      = 1523.5f;
    // Offsets a cell's corner coordinate to the point used for the largest-lot test.
    const float kTerrainHalfCell   = 12.506103515625f;
    const float kWorldOrigin       = 25600.0f;
    // Foliage models that never become nav geometry. Building types whose model equals
    // kSkippedBuildingModel are rejected in the same way.
    const int   kSkippedFoliageModels[] = { 261, 2 };
    const int   kSkippedBuildingModel = 236;
    const float kDegreesPerRadian  = 57.29577951309679f;
    const float kPi                = 3.141592653589f;

    // State shared by every gatherer during one build. In pass 0 the gatherers only count; in pass
    // 1 they write. m_TriCapacity, set from the pass-0 count, bounds every pass-1 write, and
    // m_Overflow limits the overflow error to one line per build.
    struct GatherState
    {
        int   m_Pass;
        int   m_CountedTris;   // pass 0
        int   m_WrittenTris;   // pass 1
        int   m_TriCapacity;
        bool  m_Overflow;
        // Stays zero until RunPass sets it; while it is zero, AddModelToNavInputGeometry culls
        // against kNavHalfExtent instead.
        float m_HalfExtent;
    };

    GatherState s_Gather = {};

    // Stores vertex at as three floats and widens the running bounds. AllocateBuffers starts the
    // bounds at zero, so they always include the origin.
    void WriteVertex(int at, const D3DXVECTOR3& v)
    {
        NavInputBuffers& b = g_NavInputBuffers;
        b.m_pVerts[at * 3 + 0] = v.x;
        b.m_pVerts[at * 3 + 1] = v.y;
        b.m_pVerts[at * 3 + 2] = v.z;
        const float p[3] = { v.x, v.y, v.z };
        for (int axis = 0; axis < 3; ++axis)
        {
            b.m_BoundsMin[axis] = std::min(b.m_BoundsMin[axis], p[axis]);
            b.m_BoundsMax[axis] = std::max(b.m_BoundsMax[axis], p[axis]);
        }
    }

    // Three fresh vertices and the normal (0, 1, 0).
    void EmitTriangle(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c, int pass, int* counter)
    {
        // Pass 0 raises the global count, which sizes the buffers, and the caller's counter, which
        // feeds that gatherer's log line.
        if (pass == 0)
        {
            ++s_Gather.m_CountedTris;
            ++*counter;
            return;
        }
        // A pass-1 triangle beyond the pass-0 count is dropped instead of being written past the
        // arrays. With a capacity of 100, the 101st triangle and every later one are skipped, and
        // the error prints once.
        if (s_Gather.m_WrittenTris >= s_Gather.m_TriCapacity)
        {
            if (!s_Gather.m_Overflow)
                g_Console.Printf("BuildNavInputGeometry::[ERROR! More input triangles than counted (%d); "
                                          "the rest is left out]", s_Gather.m_TriCapacity);
            s_Gather.m_Overflow = true;
            return;
        }
        // Triangle n owns vertices 3n to 3n+2, and its index entries point straight at them, so no
        // vertex is shared. For example, triangle 4 uses vertices 12, 13 and 14.
        const int n = s_Gather.m_WrittenTris++;
        ++*counter;
        WriteVertex(n * 3 + 0, a);
        WriteVertex(n * 3 + 1, b);
        WriteVertex(n * 3 + 2, c);
        NavInputBuffers& buffers = g_NavInputBuffers;
        for (int k = 0; k < 3; ++k)
            buffers.m_pTris[n * 3 + k] = n * 3 + k;
        // One upward normal per triangle, stored as three floats at 3n, whatever the triangle's
        // real facing.
        buffers.m_pNormals[n * 3 + 0] = 0.0f;
        buffers.m_pNormals[n * 3 + 1] = 1.0f;
        buffers.m_pNormals[n * 3 + 2] = 0.0f;
    }

    float CellPosition(int i)
    {
        return i * kNavTerrainCellSize - kWorldOrigin;
    }

    float SampleHeight(int x, int z)
    {
        // Samples are stored x-major. A stored 0 gives a height of 1000, and 65535 gives
        // TerrainMaxElevation * 25 + 1000.
        return g_Engine.m_TerrainHeights[x * kTerrainSamples + z] / 65535.0f * TerrainMaxElevation * 25.0f + 1000.0f;
    }

    // Even-odd ray cast: each edge that straddles z and crosses to the right of x flips the
    // result. Horizontal edges fail the straddle test, so they never divide by zero, and an empty
    // polygon gives false.
    bool PointInPolygon(const std::vector<CityPoint>& points, float x, float z)
    {
        bool inside = false;
        const size_t n = points.size();
        for (size_t i = 0, j = n - 1; i < n; j = i++)
        {
            const CityPoint& a = points[i];
            const CityPoint& b = points[j];
            if ((a.z > z) != (b.z > z) && x < (b.x - a.x) * (z - a.z) / (b.z - a.z) + a.x)
                inside = !inside;
        }
        return inside;
    }

    const CityLot* LargestLot()
    {
        // A negative or out-of-range index yields null, and GatherTerrain then keeps every cell.
        if (LargestLotIndex < 0 || static_cast<size_t>(LargestLotIndex) >= g_CityLots.size())
            return nullptr;
        return &g_CityLots[static_cast<size_t>(LargestLotIndex)];
    }

    void GatherTerrain(bool showLoadingScreen, int* counter)
    {
        // A step below 1 is raised to 1 so that both loops advance. A step of 2 makes one quad
        // from each 2x2 block of cells.
        const int step = std::max(1, static_cast<int>(g_NavBuildSettings.m_TerrainSampleStep));
        const CityLot* lot = LargestLot();
        // The counter's value on entry, so the log reports only the triangles this call added.
        const int written = *counter;
        // The progress call fills its one number, the percentage; the pass
        // number goes in first.
        char progress[64];
        // After this formatting, %%d%%%% becomes %d%%, which leaves one placeholder for the
        // percentage and a literal percent sign.
        snprintf(progress, sizeof(progress), "Optimizing Input Geometry (Pass #%d) [%%d%%%%]...", s_Gather.m_Pass);
        // Each loop stops one step short of the end cell because every quad reads corners at x +
        // step and z + step.
        for (int z = kNavTerrainFirstCell; z < kNavTerrainEndCell - step; z += step)
        {
            if (showLoadingScreen)
                CGameEngine::DrawLoadingProgress(&g_Engine, progress, static_cast<int>(z / 2048.0f * 100.0f));
            for (int x = kNavTerrainFirstCell; x < kNavTerrainEndCell - step; x += step)
            {
                // Only cells whose offset corner point lies inside the largest lot are kept.
                if (lot != nullptr && !PointInPolygon(lot->points, CellPosition(x) + kTerrainHalfCell,
                                                      CellPosition(z) + kTerrainHalfCell))
                    continue;
                auto corner = [](int i, int j) { return D3DXVECTOR3(CellPosition(i), SampleHeight(i, j), CellPosition(j)); };
                // Each quad becomes two triangles that share the diagonal from (x, z + step) to (x
                // + step, z).
                EmitTriangle(corner(x, z + step), corner(x + step, z + step), corner(x + step, z), s_Gather.m_Pass, counter);
                EmitTriangle(corner(x, z), corner(x, z + step), corner(x + step, z), s_Gather.m_Pass, counter);
            }
        }
        // Logged in the writing pass, where the counter grows only for stored triangles. The other
        // gatherers log in pass 0.
        if (s_Gather.m_Pass == 1)
            g_Console.Printf("BuildNavInputGeometry::[Sucessfully added %d terrain triangles to input "
                                      "navigation geometry...]", *counter - written);
    }

    D3DXMATRIX RotationAboutY(float radians)
    {
        D3DXMATRIX rotation;
        D3DXMatrixRotationY(&rotation, radians);
        return rotation;
    }

    void GatherFoliage(int* counter)
    {
        if (g_NavFoliageWorldOptions[0] || g_NavFoliageWorldOptions[1])
            return;
        int added = 0, culled = 0;
        // The marker count is clamped to the array size. Markers outside the square, of an unknown
        // type or of a skipped model are culled before any mesh work.
        for (int i = 0; i < std::min(g_FoliageMarkerCount, kMaxFoliageMarkers); ++i)
        {
            const FoliageMarker& marker = g_FoliageMarkers[i];
            // Only the low 16 bits of entityModel select the model; an out-of-range type yields
            // -1.
            const int model = marker.type < kFoliageTypes ? g_FoliageTypes[marker.type].entityModel & 0xFFFF : -1;
            const bool inside = std::fabs(marker.x) <= kNavHalfExtent && std::fabs(marker.z) <= kNavHalfExtent;
            if (!inside || model < 0 || model == kSkippedFoliageModels[0] || model == kSkippedFoliageModels[1])
            {
                ++culled;
                continue;
            }
            // A false return means the model was culled by its reach or had an invalid model, and
            // it is tallied as culled.
            if (AddModelToNavInputGeometry(model, RotationAboutY(-marker.angle), D3DXVECTOR3(marker.x, marker.y, marker.z),
                                           kNavModelScale, s_Gather.m_Pass, counter))
                ++added;
            else
                ++culled;
        }
        // The tallies are logged only in pass 0, so each line appears once per build.
        if (s_Gather.m_Pass == 0)
            g_Console.Printf("BuildNavInputGeometry::[Sucessfully added %d foliage markers to input navigation "
                                      "geometry [ %d culled from NavMesh area ] ...]", added, culled);
    }

    void GatherEntities(int* counter)
    {
        int added = 0, culled = 0;
        for (int slot = 0; slot < kMaxEntities; ++slot)
        {
            CBaseEntity* entity = g_pEntities[slot];
            // Empty slots and entities whose physics type is not building are skipped without
            // being tallied.
            if (entity == nullptr || entity->GetPhysicsType() != kPhysicsBuilding)
                continue;
            if (AddEntityToNavInputGeometry(entity, kNavModelScale, s_Gather.m_Pass, counter))
                ++added;
            else
                ++culled;
        }
        if (s_Gather.m_Pass == 0)
            g_Console.Printf("BuildNavInputGeometry::[Sucessfully added %d entities to input navigation "
                                      "geometry [ %d culled from NavMesh area ] ...]", added, culled);
    }

    void GatherBuildings(int* counter)
    {
        int added = 0, rejected = 0;
        const int count = std::min(GetBuildingCount(), kMaxBuildingMarkers);
        for (int i = 0; i < count; ++i)
        {
            const BuildingMarker* marker = GetBuilding(i);
            // Rejects a marker before its type indexes kBuildingTypeModels when the marker is
            // missing or its type is out of range, and also rejects the skipped model.
            if (marker == nullptr || marker->type < 0 || marker->type >= kBuildingTypes ||
                kBuildingTypeModels[marker->type] == kSkippedBuildingModel)
            {
                ++rejected;
                continue;
            }
            // Turned as the static collision turns it, and as an entity's
            // SetHeading would: a yaw of minus the marker's angle.
            if (AddModelToNavInputGeometry(kBuildingTypeModels[marker->type],
                                           RotationAboutY(-marker->angleDegrees * kPi / 180.0f),
                                           D3DXVECTOR3(marker->x, marker->y, marker->z), kNavModelScale,
                                           s_Gather.m_Pass, counter))
                ++added;
            else
                ++rejected;
        }
        if (s_Gather.m_Pass == 0)
            g_Console.Printf("BuildNavInputGeometry::[Sucessfully added %d GPU buildings to input navigation "
                                      "geometry [ %d rejected ] ...]", added, rejected);
    }

    void AddFence(float x0, float z0, float x1, float z1, int* counter)
    {
        // Both ends sit at kGroundHeight, with unit width and the fence height scale.
        AddFenceSegmentToNavInputGeometry(x0, kGroundHeight, z0, x1, kGroundHeight, z1, 1.0f, kNavFenceHeightScale,
                                          s_Gather.m_Pass, counter);
    }

    void GatherFences(int* counter)
    {
        // Without a fence model, no segments are counted either.
        if (g_FenceModel == nullptr)
            return;
        int segments = 0;
        for (size_t i = 0; i < g_CityLots.size(); ++i)
        {
            const CityLot& lot = g_CityLots[i];
            // Only park lots with at least two points get fences, and the largest lot never does.
            if (lot.kind != kCityLotKindPark || static_cast<int>(i) == LargestLotIndex || lot.points.size() < 2)
                continue;
            const size_t n = lot.points.size();
            // One segment per consecutive pair of points. A four-point lot gets three sides here,
            // and the closing side from the last point back to the first is built below.
            for (size_t p = 0; p + 1 < n; ++p, ++segments)
                AddFence(lot.points[p].x, lot.points[p].z, lot.points[p + 1].x, lot.points[p + 1].z, counter);
            // The closing side keeps a gate in its middle.
            const CityPoint& first = lot.points[0];
            const CityPoint& last = lot.points[n - 1];
            const float dx = first.x - last.x, dz = first.z - last.z;
            const float length = std::sqrt(dx * dx + dz * dz);
            // A closing side of zero length, where the first and last points coincide, gets no
            // fence and no gate.
            if (length <= 0.0f)
                continue;
            // The gap is twice kNavFenceGateHalfWidth wide, centred on the closing side's
            // midpoint. Take first at x = 10, last at x = 0 and a half width of 1: the pieces run
            // from 10 to 6 and from 4 to 0, leaving a gate from 4 to 6.
            const float mx = (first.x + last.x) * 0.5f, mz = (first.z + last.z) * 0.5f;
            const float ux = dx / length * kNavFenceGateHalfWidth, uz = dz / length * kNavFenceGateHalfWidth;
            AddFence(first.x, first.z, mx + ux, mz + uz, counter);
            AddFence(mx - ux, mz - uz, last.x, last.z, counter);
            segments += 2;
        }
        if (s_Gather.m_Pass == 0)
            g_Console.Printf("BuildNavInputGeometry::[Sucessfully added %d fence segments to input navigation "
                                      "geometry ...]", segments);
    }

    void RunPass(bool showLoadingScreen, int* counter)
    {
        // Both passes run the same gatherers in the same order, so pass 1 reproduces pass 0's
        // count unless a source changes between them.
        s_Gather.m_HalfExtent = g_NavBuildSettings.m_HalfExtent = kNavHalfExtent;
        GatherTerrain(showLoadingScreen, counter);
        GatherFoliage(counter);
        GatherEntities(counter);
        GatherBuildings(counter);
        GatherFences(counter);
    }

    // Each triangle gets nine floats for three unshared vertices, three indices and three floats
    // for its normal. At least one triangle is allocated, so a count of zero still allocates.
    // Resets the bounds to zero before pass 1 widens them.
    bool AllocateBuffers()
    {
        NavInputBuffers& b = g_NavInputBuffers;
        std::free(b.m_pVerts);
        std::free(b.m_pTris);
        std::free(b.m_pNormals);
        const size_t tris = static_cast<size_t>(std::max(b.m_TriCount, 1));
        b.m_pVerts = static_cast<float*>(std::malloc(tris * 9 * sizeof(float)));
        b.m_pTris = static_cast<int*>(std::malloc(tris * 3 * sizeof(int)));
        b.m_pNormals = static_cast<float*>(std::malloc(tris * 3 * sizeof(float)));
        for (int axis = 0; axis < 3; ++axis)
            b.m_BoundsMin[axis] = b.m_BoundsMax[axis] = 0.0f;
        return b.m_pVerts != nullptr && b.m_pTris != nullptr && b.m_pNormals != nullptr;
    }

    void ReleaseBuffers()
    {
        NavInputBuffers& b = g_NavInputBuffers;
        std::free(b.m_pVerts);
        std::free(b.m_pTris);
        std::free(b.m_pNormals);
        // Also resets the counts and bounds, so a later failure cannot leave stale sizes beside
        // freed arrays.
        b = NavInputBuffers();
    }

    // The joint kinds of a model's vertices, when the mesh has a skeleton.
    int JointKindOf(const CD3DSkinnedMesh* mesh, int joint)
    {
        // An out-of-range joint index, including a negative one meaning no joint, counts as kind
        // 0.
        if (joint < 0 || static_cast<size_t>(joint) >= mesh->m_Joints.size())
            return 0;
        return mesh->m_Joints[static_cast<size_t>(joint)].m_Kind;
    }

    // When the first group's name starts with '*', only group 0 is used. Otherwise every group
    // whose name does not start with '*' is used. A missing group is never used.
    bool GroupUsed(CMS3DXModel* model, int group, bool firstOnly)
    {
        MS3DXGroup* g = nullptr;
        model->GetGroup(group, &g);
        if (g == nullptr)
            return false;
        return firstOnly ? group == 0 : g->name[0] != '*';
    }
}

// The model's triangles, moved into the world; the first vertex's joint of
// kind kNavKeyframedJointKind keeps a triangle out.
bool AddModelToNavInputGeometry(int model, const D3DXMATRIX& orientation, const D3DXVECTOR3& position, float scale,
                                int pass, int* triangleCounter)
{
    // An out-of-range model index gives no mesh, so the reach is 0; an in-range position then
    // reaches the validity check and logs the error.
    CD3DSkinnedMesh* mesh = model >= 0 && model < kMaxEntityModels ? pEntityModels[model][0] : nullptr;
    CMS3DXModel* source = mesh != nullptr ? mesh->m_pModel : nullptr;
    // Human models use kNavSoldierModelScale in the reach estimate, while the vertices below are
    // scaled by scale.
    const float modelScale =
        GetEntityPhysicsTypeFromModel(model, -1) == kPhysicsHuman ? kNavSoldierModelScale : scale;
    // Reach is twice the scaled mesh radius. With a radius of 5 and a scale of 2 the reach is 20,
    // so a model at x = half + 19 is still kept, while one at half + 21 is culled silently.
    const float reach = mesh != nullptr ? 2.0f * modelScale * mesh->m_fRadius : 0.0f;
    const float half = s_Gather.m_HalfExtent > 0.0f ? s_Gather.m_HalfExtent : kNavHalfExtent;
    if (position.x + reach < -half || position.x - reach > half || position.z + reach < -half ||
        position.z - reach > half || position.y + reach < kNavCullMinY || position.y - reach > kNavCullMaxY)
        return false;
    if (mesh == nullptr || source == nullptr || mesh->GetNumSubsets() < 1 || source->GetNumVertices() < 1 ||
        source->GetNumGroups() < 1)
    {
        g_Console.Printf("AddEntityToNavInputGeometry::[ERROR: Unable to add Navigation mesh object to scene, "
                                  "invalid source model AddEntityToNavInputGeometry()! Mesh %d]", model);
        return false;
    }
    MS3DXGroup* firstGroup = nullptr;
    source->GetGroup(0, &firstGroup);
    const bool firstOnly = firstGroup->name[0] == '*';
    int used = 0;
    // This first sweep only totals triangles, so a model with none is reported and refused before
    // anything is emitted.
    for (int g = 0; g < source->GetNumGroups(); ++g)
        if (GroupUsed(source, g, firstOnly))
        {
            MS3DXGroup* group = nullptr;
            source->GetGroup(g, &group);
            used += group->numTriangles;
        }
    if (used == 0)
    {
        g_Console.Printf("AddEntityToNavInputGeometry::[ERROR: Navigation mesh object %d has no triangles]",
                                  model);
        return false;
    }
    for (int g = 0; g < source->GetNumGroups(); ++g)
    {
        if (!GroupUsed(source, g, firstOnly))
            continue;
        MS3DXGroup* group = nullptr;
        source->GetGroup(g, &group);
        for (uint16_t index : group->triangleIndices)
        {
            MS3DXTriangle* triangle = nullptr;
            source->GetTriangle(index, &triangle);
            if (triangle == nullptr)
                continue;
            D3DXVECTOR3 corners[3];
            int firstKind = 0;
            bool valid = true;
            for (int k = 0; k < 3 && valid; ++k)
            {
                MS3DXVertex* vertex = nullptr;
                source->GetVertex(triangle->vertexIndices[k], &vertex);
                valid = vertex != nullptr;
                if (!valid)
                    break;
                const D3DXVECTOR3 local(vertex->position[0] * scale, vertex->position[1] * scale,
                                        vertex->position[2] * scale);
                // Each vertex is scaled, then fully transformed by the orientation, then moved to
                // the position.
                D3DXVec3TransformCoord(&corners[k], &local, &orientation);
                corners[k] += position;
                if (k == 0)
                    firstKind = JointKindOf(mesh, vertex->boneIndex);
            }
            // A triangle is left out when its first vertex is bound to a keyframed joint or any of
            // its vertices is missing. The joints of the other two vertices are not checked.
            if (valid && firstKind != kNavKeyframedJointKind)
                EmitTriangle(corners[0], corners[1], corners[2], pass, triangleCounter);
        }
    }
    // Returns true even when every triangle was dropped, so callers tally the model as added.
    return true;
}

bool AddEntityToNavInputGeometry(CBaseEntity* entity, float scale, int pass, int* triangleCounter)
{
    if (entity == nullptr)
        return false;
    // The entity's type serves as the model index, with its own orientation matrix and position.
    return AddModelToNavInputGeometry(entity->m_Type, entity->m_matOrientation, entity->m_vPosition, scale, pass,
                                      triangleCounter);
}

// Degenerate segments (shorter than a millimetre) add nothing: their
// direction is undefined.
void AddFenceSegmentToNavInputGeometry(float startX, float startY, float startZ, float endX, float endY, float endZ,
                                       float widthScale, float heightScale, int pass, int* triangleCounter)
{
    if (g_FenceModel == nullptr)
        return;
    const D3DXVECTOR3 start(startX, startY, startZ);
    // delta runs from end to start. The fence model's local Z is stretched by the full 3D length,
    // its X by widthScale and its Y by heightScale.
    const D3DXVECTOR3 delta(startX - endX, startY - endY, startZ - endZ);
    const float length = D3DXVec3Length(&delta);
    const float flat = std::sqrt(delta.x * delta.x + delta.z * delta.z);
    // Skips very short segments and nearly vertical ones; a flat length below 1e-6 would otherwise
    // be a near-zero divisor.
    if (length < 1e-3f || flat < 1e-6f)
        return;
    const float dx = delta.x / flat, dz = delta.z / flat;
    // The yaw is minus the sum of the flat segment angle and 90 degrees. A delta along +X has an
    // angle of 0, so the yaw is -90 degrees, expressed in radians.
    const float heading = -((std::atan2(dz, dx) * kDegreesPerRadian + 90.0f) * kPi / 180.0f);
    const D3DXMATRIX rotation = RotationAboutY(heading);
    CMS3DXModel* fence = g_FenceModel;
    for (int t = 0; t < fence->GetNumTriangles(); ++t)
    {
        MS3DXTriangle* triangle = nullptr;
        fence->GetTriangle(t, &triangle);
        if (triangle == nullptr)
            continue;
        D3DXVECTOR3 corners[3];
        bool valid = true;
        for (int k = 0; k < 3 && valid; ++k)
        {
            MS3DXVertex* vertex = nullptr;
            fence->GetVertex(triangle->vertexIndices[k], &vertex);
            valid = vertex != nullptr;
            if (!valid)
                break;
            const D3DXVECTOR3 local(vertex->position[0] * widthScale, vertex->position[1] * heightScale,
                                    vertex->position[2] * length);
            D3DXVec3TransformCoord(&corners[k], &local, &rotation);
            // Every corner is offset from the start point, not from the end point or the midpoint.
            corners[k] += start;
        }
        if (valid)
            EmitTriangle(corners[0], corners[1], corners[2], pass, triangleCounter);
    }
}

void BuildNavInputGeometry(bool showLoadingScreen)
{
    // Frees the arrays of any earlier build first; the reset zeroes the pass, the counts and the
    // overflow flag.
    ReleaseBuffers();
    s_Gather = GatherState();
    int counter = 0;
    RunPass(showLoadingScreen, &counter);

    NavInputBuffers& b = g_NavInputBuffers;
    // The pass-0 totals fix the array sizes, at three unshared vertices per triangle.
    b.m_TriCount = s_Gather.m_CountedTris;
    b.m_VertCount = s_Gather.m_CountedTris * 3;
    s_Gather.m_Pass = 1;
    s_Gather.m_TriCapacity = b.m_TriCount;
    counter = 0;
    // On allocation failure the build stops with nothing loaded, and the input geometry object is
    // not touched.
    if (!AllocateBuffers())
    {
        g_Console.Printf("BuildNavInputGeometry::[ERROR! Out of memory for %d input triangles]", b.m_TriCount);
        ReleaseBuffers();
        return;
    }
    RunPass(showLoadingScreen, &counter);

    const int written = s_Gather.m_WrittenTris;
    g_Console.Printf("BuildNavInputGeometry::[Building pathfinding with [ %d/%d tris, %d/%d vertices ]]",
                              written, b.m_TriCount, written * 3, b.m_VertCount);
    // The counts are trimmed to what pass 1 actually stored, which the capacity check keeps at or
    // below the pass-0 count.
    b.m_TriCount = written;
    b.m_VertCount = written * 3;
    const float vertical = g_NavBuildSettings.m_VerticalHalfExtent;
    // Loads with the fixed square on x and z, and ground height plus or minus the vertical half
    // extent, not the bounds gathered by WriteVertex.
    const float boundsMin[3] = { -kNavHalfExtent, kGroundHeight - vertical, -kNavHalfExtent };
    const float boundsMax[3] = { kNavHalfExtent, kGroundHeight + vertical, kNavHalfExtent };
    // Zero written triangles or a failed load clears the input mesh. The buffers are freed
    // afterwards in every case.
    if (g_pNavInputGeometry != nullptr && written > 0 && g_pNavInputGeometry->LoadFromMemory(boundsMin, boundsMax))
        g_Console.Printf("BuildNavInputGeometry::[Sucessfully built input geometry!]");
    else
    {
        g_Console.Printf("BuildNavInputGeometry::[ERROR! Unable to build input geometry!]");
        if (g_pNavInputGeometry != nullptr)
            g_pNavInputGeometry->ClearMesh();
    }
    ReleaseBuffers();
}

int CountNavTerrainTriangles()
{
    // Resets the state to pass 0, so terrain triangles are only counted, never written. The sample
    // step and the largest-lot test apply as they do in a build.
    s_Gather = GatherState();
    int counter = 0;
    GatherTerrain(false, &counter);
    return counter;
}
