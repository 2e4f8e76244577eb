/*
 * Turns a skinned model's drawn groups into a scaled vertex list that carries each group's colour,
 * uploads it with a matching 32-bit index buffer, and draws it once per record of an instance
 * page. CreateInstancedModelMesh also measures the mesh's reach, which IsInstanceOutsideFrustum
 * uses to cull one placed instance by a box. After a pass of DrawInstancedMesh calls,
 * ResetInstanceStreams must run so that later plain draws read the streams normally.
 */
#include "terrain/InstancedModelMesh.h"

#include "terrain/Terrain.h"

#include "models/D3DSkinnedMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // Precondition: vertices is not empty, since front() is read; CreateInstancedModelMesh calls
    // it only with three or more. Only x and z feed the radius, so it bounds any turn about the
    // vertical: a vertex at (3, 5, 4) gives radius 5.
    void MeasureReach(const std::vector<InstancedModelVertex>& vertices, InstancedModelMesh* mesh)
    {
        float radiusSquared = 0.0f;
        mesh->bottom = mesh->top = vertices.front().position[1];
        for (const InstancedModelVertex& v : vertices)
        {
            const float* p = v.position;
            radiusSquared = std::max(radiusSquared, p[0] * p[0] + p[2] * p[2]);
            mesh->bottom = std::min(mesh->bottom, p[1]);
            mesh->top = std::max(mesh->top, p[1]);
        }
        mesh->radius = sqrtf(radiusSquared);
    }

    bool HasMaterialGroup(const CD3DSkinnedMesh& mesh)
    {
        for (const MeshSubset& subset : mesh.m_Subsets)
            if (subset.m_Material > 0)
                return true;
        return false;
    }

    D3DXCOLOR GroupColour(const CD3DSkinnedMesh& mesh, const MeshSubset& subset)
    {
        const int material = subset.m_Material;
        // An index outside the material list gives white, so the type's colour map shows
        // unchanged.
        if (material >= 0 && material < static_cast<int>(mesh.m_Materials.size()))
            return mesh.m_Materials[static_cast<size_t>(material)].m_Diffuse;
        return D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
    }

    InstancedModelVertex MakeVertex(const SkinnedVertex& v, float scale, const D3DXCOLOR& colour)
    {
        InstancedModelVertex out = {};
        for (int i = 0; i < 3; ++i)
        {
            out.position[i] = v.position[i] * scale;
            // Normals are left unscaled; a uniform scale does not change their direction.
            out.normal[i] = v.normal[i];
        }
        out.texCoord[0] = v.texCoord[0];
        out.texCoord[1] = v.texCoord[1];
        out.colour[0] = colour.r;
        out.colour[1] = colour.g;
        out.colour[2] = colour.b;
        out.colour[3] = 1.0f;
        return out;
    }

    template <typename Buffer>
    bool Fill(Buffer* buffer, const void* data, size_t bytes)
    {
        void* locked = nullptr;
        if (FAILED(buffer->Lock(0, 0, &locked, 0)) || locked == nullptr)
            return false;
        memcpy(locked, data, bytes);
        buffer->Unlock();
        return true;
    }
}

void BuildInstancedModelVertices(const CD3DSkinnedMesh& mesh, float scale, std::vector<InstancedModelVertex>* out)
{
    out->clear();
    const bool skipPlain = HasMaterialGroup(mesh);
    const int total = static_cast<int>(mesh.m_SourceVertices.size());
    for (const MeshSubset& subset : mesh.m_Subsets)
    {
        // When any group has a material above 0, groups at 0 or below are dropped; otherwise every
        // group is kept.
        if (skipPlain && subset.m_Material <= 0)
            continue;
        const D3DXCOLOR colour = GroupColour(mesh, subset);
        const int end = subset.m_Start + subset.m_Count;
        // A group whose range is negative or runs past the source vertices is skipped whole.
        if (subset.m_Start < 0 || subset.m_Count < 0 || end > total)
            continue;
        for (int i = subset.m_Start; i < end; ++i)
            out->push_back(MakeVertex(mesh.m_SourceVertices[static_cast<size_t>(i)], scale, colour));
    }
}

bool CreateInstancedModelMesh(IDirect3DDevice9* device, const std::vector<InstancedModelVertex>& vertices,
                              InstancedModelMesh* mesh, bool* indexFailure)
{
    // Releasing first lets the same mesh be rebuilt without leaking; each failure path below
    // releases again, so a failed mesh is left empty.
    ReleaseInstancedModelMesh(mesh);
    *indexFailure = false;
    // Fewer than three vertices make no triangle; indexFailure stays false in this case.
    if (device == nullptr || vertices.size() < 3)
        return false;
    const uint32_t vertexBytes = static_cast<uint32_t>(vertices.size() * sizeof(InstancedModelVertex));
    if (FAILED(device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &mesh->vertices,
                                          nullptr)) ||
        mesh->vertices == nullptr || !Fill(mesh->vertices, vertices.data(), vertexBytes))
    {
        ReleaseInstancedModelMesh(mesh);
        return false;
    }
    std::vector<uint32_t> indices(vertices.size());
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint32_t>(i);
    const uint32_t indexBytes = static_cast<uint32_t>(indices.size() * sizeof(uint32_t));
    if (FAILED(device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX32, D3DPOOL_DEFAULT,
                                         &mesh->indices, nullptr)) ||
        mesh->indices == nullptr || !Fill(mesh->indices, indices.data(), indexBytes))
    {
        *indexFailure = true;
        ReleaseInstancedModelMesh(mesh);
        return false;
    }
    // count and the reach are set only after both buffers are filled, so a failed mesh keeps count
    // 0.
    mesh->count = static_cast<int32_t>(vertices.size());
    MeasureReach(vertices, mesh);
    return true;
}

bool IsInstanceOutsideFrustum(const D3DXPLANE* planes, const InstancedModelMesh& mesh, float x, float y, float z)
{
    const float r = mesh.radius;
    // For radius 3, bottom -1 and top 10 at (100, 1523.5, 50), the box tested is x 97..103, y
    // 1522.5..1533.5, z 47..53.
    return IsBoxOutsideFrustum(planes, x - r, y + mesh.bottom, z - r, x + r, y + mesh.top, z + r);
}

void ReleaseInstancedModelMesh(InstancedModelMesh* mesh)
{
    if (mesh->vertices)
        mesh->vertices->Release();
    if (mesh->indices)
        mesh->indices->Release();
    *mesh = InstancedModelMesh{};
}

IDirect3DVertexBuffer9* CreateInstancePage(IDirect3DDevice9* device, uint32_t bytes)
{
    IDirect3DVertexBuffer9* page = nullptr;
    // Dynamic usage is what allows WriteInstancePage and WriteVisibleInstances to lock with
    // D3DLOCK_DISCARD.
    if (device == nullptr ||
        FAILED(device->CreateVertexBuffer(bytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &page,
                                          nullptr)))
        return nullptr;
    return page;
}

bool DrawInstancedMesh(IDirect3DDevice9* device, const InstancedModelMesh& mesh, IDirect3DVertexBuffer9* page,
                       uint32_t stride, int32_t instances)
{
    device->SetStreamSource(0, mesh.vertices, 0, sizeof(InstancedModelVertex));
    // Stream 0 repeats the mesh instances times, and stream 1 advances one record per instance.
    // count / 3 triangles are drawn, so vertices beyond a multiple of three are not drawn.
    device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | static_cast<uint32_t>(instances));
    device->SetStreamSource(1, page, 0, stride);
    device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1u);
    device->SetIndices(mesh.indices);
    return SUCCEEDED(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<uint32_t>(mesh.count), 0,
                                                  static_cast<uint32_t>(mesh.count / 3)));
}

void ResetInstanceStreams(IDirect3DDevice9* device)
{
    // Frequencies of 1 return both streams to plain drawing, and unbinding leaves no instance page
    // or indices for the next draw.
    device->SetStreamSourceFreq(0, 1);
    device->SetStreamSourceFreq(1, 1);
    device->SetStreamSource(1, nullptr, 0, 0);
    device->SetIndices(nullptr);
}
