// tests/support/NavMeshTestWorld.cpp
#include "engine/Console.h"
#include "tests/support/NavMeshTestWorld.h"
#include "tests/support/TempRoot.h"

#include "physics/NavInputGeometry.h"
#include "physics/NavMesh.h"
#include "physics/NavMeshSetFile.h"
#include "physics/TileNavMesh.h"

#include <cstdlib>
#include <cstring>

namespace navtest
{
    // Each quad appends 18 floats, the three coordinates of each of six corners in order.
    void AddQuad(std::vector<float>* tris, const float* a, const float* b, const float* c, const float* d)
    {
        const float* corners[6] = { a, b, c, a, c, d };
        for (const float* p : corners)
            tris->insert(tris->end(), p, p + 3);
    }

    // Faces wound so that their normals point out of the box.
    void AddBox(std::vector<float>* tris, const float* lo, const float* hi)
    {
        // Corner i takes hi on x when bit 0 is set, on y for bit 1 and on z for bit 2; corner 6
        // (bits 1 and 2) is (lo.x, hi.y, hi.z). Each box adds 12 triangles.
        float v[8][3];
        for (int i = 0; i < 8; ++i)
        {
            v[i][0] = (i & 1) ? hi[0] : lo[0];
            v[i][1] = (i & 2) ? hi[1] : lo[1];
            v[i][2] = (i & 4) ? hi[2] : lo[2];
        }
        AddQuad(tris, v[2], v[6], v[7], v[3]);   // top
        AddQuad(tris, v[0], v[1], v[5], v[4]);   // bottom
        AddQuad(tris, v[0], v[2], v[3], v[1]);   // -z
        AddQuad(tris, v[4], v[5], v[7], v[6]);   // +z
        AddQuad(tris, v[0], v[4], v[6], v[2]);   // -x
        AddQuad(tris, v[1], v[3], v[7], v[5]);   // +x
    }

    std::vector<float> MakeWorldTriangles()
    {
        std::vector<float> tris;
        const float a[3] = { -kHalfSize, kGroundY, -kHalfSize };
        const float b[3] = { -kHalfSize, kGroundY, kHalfSize };
        const float c[3] = { kHalfSize, kGroundY, kHalfSize };
        const float d[3] = { kHalfSize, kGroundY, -kHalfSize };
        AddQuad(&tris, a, b, c, d);
        // Each row is x-min, z-min, x-max, z-max of a building's footprint; every box stands from
        // the ground up to kRoofY.
        const float buildings[3][4] = { { -40, -40, -25, -25 }, { -10, 20, 5, 35 }, { 10, -45, 20, -30 } };
        for (const auto& box : buildings)
        {
            const float lo[3] = { box[0], kGroundY, box[1] };
            const float hi[3] = { box[2], kRoofY, box[3] };
            AddBox(&tris, lo, hi);
        }
        // The fence is two boxes half a unit thick and 3 high at kFenceX: one runs from the south
        // edge to kGapMinZ, the other from kGapMaxZ to the north edge, with the opening between
        // them.
        const float southLo[3] = { kFenceX, kGroundY, -kHalfSize };
        const float southHi[3] = { kFenceX + 0.5f, 3.0f, kGapMinZ };
        const float northLo[3] = { kFenceX, kGroundY, kGapMaxZ };
        const float northHi[3] = { kFenceX + 0.5f, 3.0f, kHalfSize };
        AddBox(&tris, southLo, southHi);
        AddBox(&tris, northLo, northHi);
        return tris;
    }

    bool BuildWorld(const std::vector<float>& tris, const float* boundsMin, const float* boundsMax)
    {
        // Deletes any earlier mesh first, so a repeated build starts from new globals.
        DeleteNavMesh();
        CreateNavMesh();
        g_pTileNavMesh->ResetCommonSettings();
        NavInputBuffers& buffers = g_NavInputBuffers;
        // The input is unindexed, since every triangle has its own three vertices; index i
        // therefore names vertex i. The normals are left zeroed by calloc.
        const int triCount = static_cast<int>(tris.size() / 9);
        buffers.m_pVerts = static_cast<float*>(std::malloc(tris.size() * sizeof(float)));
        buffers.m_pTris = static_cast<int*>(std::malloc(static_cast<size_t>(triCount) * 3 * sizeof(int)));
        buffers.m_pNormals = static_cast<float*>(std::calloc(static_cast<size_t>(triCount) * 3, sizeof(float)));
        std::memcpy(buffers.m_pVerts, tris.data(), tris.size() * sizeof(float));
        for (int i = 0; i < triCount * 3; ++i)
            buffers.m_pTris[i] = i;
        buffers.m_VertCount = triCount * 3;
        buffers.m_TriCount = triCount;
        // Without bounds, the input is taken over the small world's square with a height range of
        // -100 to 100.
        const float smallMin[3] = { -kHalfSize, -100.0f, -kHalfSize };
        const float smallMax[3] = { kHalfSize, 100.0f, kHalfSize };
        if (!g_pNavInputGeometry->LoadFromMemory(boundsMin ? boundsMin : smallMin, boundsMax ? boundsMax : smallMax))
            return false;
        return BuildNavMeshFromInput();
    }

    bool BuildDefaultWorld()
    {
        return BuildWorld(MakeWorldTriangles());
    }

    void DestroyWorld()
    {
        DeleteNavMesh();
        // Resetting the build settings keeps one test's settings out of the next test.
        g_NavBuildSettings = NavBuildSettings();
    }

    bool ConsoleHas(const char* text, int lines)
    {
        // Checks at most kMaxLines lines from index 0, with a plain substring search.
        for (int i = 0; i < lines && i < CConsole::kMaxLines; ++i)
            if (std::strstr(g_Console.m_Lines[i], text) != nullptr)
                return true;
        return false;
    }

    std::string MakeFlatNavigationCache(float halfSize, float ground)
    {
        // The temporary root lives only for this call, so the written cache is read into memory
        // before it goes. The bounds reach 10 above and below the ground.
        TempRoot    root;
        const float a[3] = { -halfSize, ground, -halfSize }, b[3] = { -halfSize, ground, halfSize };
        const float c[3] = { halfSize, ground, halfSize }, d[3] = { halfSize, ground, -halfSize };
        std::vector<float> tris;
        AddQuad(&tris, a, b, c, d);
        const float low[3] = { -halfSize, ground - 10.0f, -halfSize };
        const float high[3] = { halfSize, ground + 10.0f, halfSize };
        std::string bytes;
        if (BuildWorld(tris, low, high) && g_pTileNavMesh != nullptr && g_pTileNavMesh->m_pNavMesh != nullptr)
        {
            SaveNavMeshSetFile(kNavMeshCacheFile, g_pTileNavMesh->m_pNavMesh, nullptr);
            bytes = root.ReadFile("data/cache/NavMeshOutput.dat");
        }
        // The globals are torn down whether or not the build worked; bytes stays empty on failure.
        DestroyWorld();
        return bytes;
    }
}
