// tests/support/NavMeshTestWorld.h
//
// A small generated world for the navigation tests: flat ground of 120 x 120
// around the origin, three box buildings (their roofs are walkable islands
// that cannot be reached from the ground), and a fence wall across the east
// side with a gap. Built through the game's own input and build path into
// g_pTileNavMesh, so every test starts from a whole tile cache and mesh.
#pragma once

#include <string>
#include <vector>

namespace navtest
{
    const float kGroundY   = 0.0f;
    const float kHalfSize  = 60.0f;
    const float kRoofY     = 12.0f;
    const float kFenceX    = 30.0f;   // the wall runs along z at this x
    const float kGapMinZ   = -5.0f;   // the wall's opening
    const float kGapMaxZ   = 5.0f;

    // 9 floats per triangle.
    std::vector<float> MakeWorldTriangles();
    // Two triangles a-b-c and a-c-d; a box of six such faces, wound outwards.
    void AddQuad(std::vector<float>* tris, const float* a, const float* b, const float* c, const float* d);
    void AddBox(std::vector<float>* tris, const float* boundsMin, const float* boundsMax);

    // Replaces the navigation globals by a builder over the triangles within
    // the bounds (the small world's when null); true when the input was taken
    // and the build left every tile in the mesh.
    bool BuildWorld(const std::vector<float>& tris, const float* boundsMin = nullptr,
                    const float* boundsMax = nullptr);
    bool BuildDefaultWorld();
    void DestroyWorld();

    // The bytes of a navigation cache over a flat square of the half size at
    // the height, built by the game's own builder and written as the world
    // start reads it ("data/cache/NavMeshOutput.dat"); empty when the build
    // failed.
    std::string MakeFlatNavigationCache(float halfSize, float ground);

    // Whether a console line of the last few contains the text.
    bool ConsoleHas(const char* text, int lines = 250);
}
