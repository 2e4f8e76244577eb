// terrain/InstancedModelMesh.h
//
// One model of the entity model table turned into the stream-0 mesh of an
// instanced batch (the GPU buildings and the 3D foliage): every drawn group's
// unrolled triangle-list vertices, scaled, in the 48-byte layout position,
// texture coordinate, normal and a fourth element that carries the group's
// diffuse colour (rgb) and 1 in w. The demo's models are painted group by
// group, and one instanced draw binds one set of maps, so the colour that
// tells a window from a wall travels with the vertex; the shaders multiply
// it with the type's colour map.
//
// Groups without a material (collision hulls, whose names begin with '*')
// are left out when the model has any group with one. The index buffer is
// 32-bit (indices 0..n-1), so a model of more than 65536 unrolled vertices
// draws whole.
//
// Threads: main thread only (device calls).
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include <cstdint>
#include <vector>

class CD3DSkinnedMesh;

struct InstancedModelVertex
{
    float position[3];
    float texCoord[2];
    float normal[3];
    float colour[4];
};
static_assert(sizeof(InstancedModelVertex) == 48, "the instanced model stream's stride");

struct InstancedModelMesh
{
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9*  indices  = nullptr;
    int32_t                 count    = 0;      // vertices, three per triangle
};

// The vertices of the model's drawn groups, positions times scale.
void BuildInstancedModelVertices(const CD3DSkinnedMesh& mesh, float scale, std::vector<InstancedModelVertex>* out);

// Creates and fills the mesh's buffers from the vertices; false when there
// is nothing to draw or a creation or lock fails (the mesh is then empty;
// the caller logs its own line).
bool CreateInstancedModelMesh(IDirect3DDevice9* device, const std::vector<InstancedModelVertex>& vertices,
                              InstancedModelMesh* mesh, bool* indexFailure);
void ReleaseInstancedModelMesh(InstancedModelMesh* mesh);

// Creates a dynamic write-only page of the given bytes in the default pool;
// null when the creation fails.
IDirect3DVertexBuffer9* CreateInstancePage(IDirect3DDevice9* device, uint32_t bytes);
