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
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <cstring>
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
    // The mesh's reach about its origin: the largest distance from the
    // vertical axis and the lowest and highest point, so that an instance
    // turned any way about the vertical stays inside the box they make.
    float                   radius   = 0.0f;
    float                   bottom   = 0.0f;
    float                   top      = 0.0f;
};

// The vertices of the model's drawn groups, positions times scale.
void BuildInstancedModelVertices(const CD3DSkinnedMesh& mesh, float scale, std::vector<InstancedModelVertex>* out);

// Creates and fills the mesh's buffers from the vertices; false when there
// is nothing to draw or a creation or lock fails (the mesh is then empty;
// the caller logs its own line).
bool CreateInstancedModelMesh(IDirect3DDevice9* device, const std::vector<InstancedModelVertex>& vertices,
                              InstancedModelMesh* mesh, bool* indexFailure);
void ReleaseInstancedModelMesh(InstancedModelMesh* mesh);

// Rewrites the page, locked with discard, with the instances; their count,
// 0 when the page is missing or there is none, -1 when it does not lock (the
// caller logs its own line). The buildings', foliage's and fences' pages.
template <typename Instance>
int32_t WriteInstancePage(IDirect3DVertexBuffer9* page, const std::vector<Instance>& instances)
{
    if (page == nullptr || instances.empty())
        return 0;
    void* data = nullptr;
    if (FAILED(page->Lock(0, 0, &data, D3DLOCK_DISCARD)) || data == nullptr)
        return -1;
    memcpy(data, instances.data(), instances.size() * sizeof(Instance));
    page->Unlock();
    return static_cast<int32_t>(instances.size());
}

// One instanced draw of the mesh for each of the page's first `instances`
// records (stream 1, `stride` bytes each); false when the draw fails (the
// caller logs its own line). ResetInstanceStreams puts both streams back to
// plain drawing and unbinds the page and the indices after a pass.
bool DrawInstancedMesh(IDirect3DDevice9* device, const InstancedModelMesh& mesh, IDirect3DVertexBuffer9* page,
                       uint32_t stride, int32_t instances);
void ResetInstanceStreams(IDirect3DDevice9* device);

// True when the mesh placed at (x, y, z), turned any way about the vertical,
// lies wholly outside the frustum's planes (terrain/Terrain.h): a pass skips
// such instances instead of sending every instance to the device.
bool IsInstanceOutsideFrustum(const D3DXPLANE* planes, const InstancedModelMesh& mesh, float x, float y, float z);

// Rewrites the page (locked with discard, only the bytes written) with the
// instances, records beginning with their x, y and z, whose placed mesh
// meets the frustum; their count, 0 when none does, -1 when the page does
// not lock (the caller logs its own line). scratch is the caller's buffer,
// kept between calls so a frame allocates nothing.
template <typename Instance>
int32_t WriteVisibleInstances(IDirect3DVertexBuffer9* page, const std::vector<Instance>& instances,
                              const InstancedModelMesh& mesh, const D3DXPLANE* frustum, std::vector<Instance>* scratch)
{
    scratch->clear();
    for (const Instance& i : instances)
        if (!IsInstanceOutsideFrustum(frustum, mesh, i.x, i.y, i.z))
            scratch->push_back(i);
    if (scratch->empty())
        return 0;
    void* data = nullptr;
    const uint32_t bytes = static_cast<uint32_t>(scratch->size() * sizeof(Instance));
    if (FAILED(page->Lock(0, bytes, &data, D3DLOCK_DISCARD)) || data == nullptr)
        return -1;
    memcpy(data, scratch->data(), bytes);
    page->Unlock();
    return static_cast<int32_t>(scratch->size());
}

// Creates a dynamic write-only page of the given bytes in the default pool;
// null when the creation fails.
IDirect3DVertexBuffer9* CreateInstancePage(IDirect3DDevice9* device, uint32_t bytes);
