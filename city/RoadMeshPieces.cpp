// The piece models of the road and ground meshes and the four stamps that
// lay them: a piece is turned about the vertical axis, scaled and moved, and
// its vertices go into one of the mesh buffers. Also the buffers' guarded
// writer (never past the reservation) and their release.
#include "city/CityFloatRules.h"
#include "city/RoadMeshPieces.h"
#include "engine/Console.h"
#include "platform/d3d9/D3DXMath.h"
#include "models/D3DSkinnedMesh.h"

#include <cmath>

// Each buffer carries its reservation from the counting pass plus the written and refused counts
// of the writing pass.
RoadMeshBuffer               g_RoadMeshBuffers[ROAD_MESH_BUFFERS];
std::vector<RoadDrawCall>    g_RoadDrawCalls;
IDirect3DVertexDeclaration9* g_pRoadVertexDeclaration = nullptr;

const int kFencePanelModels[kFenceTypes] = { 251, 252, 251, 251 };

// Offsets 0, 12, 20 and 32 for 3, 2, 3 and 4 floats make a 48-byte vertex. The fields follow
// MakeRoadVertex's order: position, texture, normal, tangent.
const D3DVERTEXELEMENT9 kRoadVertexElements[5] = {
    { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
    { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
    { 0, 20, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
    { 0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0 },
    D3DDECL_END(),
};

namespace
{
    // Write-only buffer in the default pool with no FVF; the layout comes from the declaration
    // above.
    HRESULT MakeBuffer(IDirect3DDevice9* device, uint32_t length, IDirect3DVertexBuffer9** buffer)
    {
        return device->CreateVertexBuffer(length, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, buffer, nullptr);
    }

    // Radians per degree.
    const float kDegrees = 3.14159265358979f / 180.0f;
}

// Replaceable maker, called by OpenRoadMeshBuffer for every buffer it creates.
RoadMeshBufferMaker g_pMakeRoadMeshBuffer = MakeBuffer;

// An out-of-range index, a null mesh and a mesh without source vertices all give null. Every
// caller treats an empty model as absent.
const CD3DSkinnedMesh* GetPieceModel(int model)
{
    if (model < 0 || model >= kMaxEntityModels)
        return nullptr;
    const CD3DSkinnedMesh* mesh = pEntityModels[model][0];
    return mesh != nullptr && !mesh->m_SourceVertices.empty() ? mesh : nullptr;
}

int PieceVertexCount(int model)
{
    const CD3DSkinnedMesh* mesh = GetPieceModel(model);
    return mesh ? static_cast<int>(mesh->m_SourceVertices.size()) : 0;
}

int PieceGroupVertexCount(int model, int group)
{
    const CD3DSkinnedMesh* mesh = GetPieceModel(model);
    if (!mesh || group < 0 || group >= static_cast<int>(mesh->m_Subsets.size()))
        return 0;
    return mesh->m_Subsets[static_cast<size_t>(group)].m_Count;
}

TurnXZ MakeTurn(float degrees)
{
    return { std::cos(degrees * kDegrees), std::sin(degrees * kDegrees) };
}

TurnXZ MakeTurnRadians(float radians)
{
    return { std::cos(radians), std::sin(radians) };
}

// Example with a 90-degree turn (c 0, s 1): (1, 0, 0) becomes (0, 0, -1) and (0, 0, 1) becomes (1,
// 0, 0).
D3DXVECTOR3 Turn(const TurnXZ& turn, const D3DXVECTOR3& v)
{
    return D3DXVECTOR3(v.x * turn.c + v.z * turn.s, v.y, -v.x * turn.s + v.z * turn.c);
}

float HeadingDegrees(const D3DXVECTOR3& direction)
{
    return std::atan2(direction.z, direction.x) / kDegrees;
}

// Example for direction +x: theta is 0, so the turn is -90 degrees (c 0, s -1). Local (0, 0, 1)
// then maps to (-1, 0, 0), the negated direction.
TurnXZ FacingTurn(const D3DXVECTOR3& direction)
{
    return MakeTurn(-(HeadingDegrees(direction) + 90.0f));
}

D3DXVECTOR3 GroundUnit(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    // Equal points give a zero vector. FacingTurn then sees atan2(0, 0) = 0 and faces the piece as
    // if toward +x.
    D3DXVECTOR3 d(to.x - from.x, 0.0f, to.z - from.z);
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    return length > 0.0f ? D3DXVECTOR3(d.x / length, 0.0f, d.z / length) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

D3DXVECTOR3 TurnedRight(const D3DXVECTOR3& v)
{
    // Example: (1, 0, 0) becomes (0, 0, -1); y is kept.
    return D3DXVECTOR3(v.z, v.y, -v.x);
}

RoadVertex MakeRoadVertex(const D3DXVECTOR3& position, float u, float v)
{
    return { { position.x, position.y, position.z }, { u, v }, { 0.0f, 1.0f, 0.0f }, { 1.0f, 0.0f, 0.0f, 0.0f } };
}

// Writing to an unlocked buffer fails without being counted; only writes past the reservation add
// to refused.
bool PutRoadVertex(int buffer, const RoadVertex& vertex)
{
    RoadMeshBuffer& b = g_RoadMeshBuffers[buffer];
    if (b.locked == nullptr)
        return false;
    if (b.written >= b.reserved)
    {
        ++b.refused;
        return false;
    }
    b.locked[b.written++] = vertex;
    return true;
}

// Always uses the street-extras model; group picks the subset of it. Scale applies to x and z
// only, so height is unchanged, and the return value is the number of vertices actually written.
int AppendRotatedModelTriangles(int buffer, const D3DXVECTOR3& position, float scale, float angleDegrees, int group)
{
    const CD3DSkinnedMesh* mesh = GetPieceModel(kStreetExtrasModel);
    if (!mesh || g_RoadMeshBuffers[buffer].locked == nullptr || group < 0 ||
        group >= static_cast<int>(mesh->m_Subsets.size()))
        return 0;
    const MeshSubset& subset = mesh->m_Subsets[static_cast<size_t>(group)];
    const TurnXZ turn = MakeTurn(angleDegrees);
    int written = 0;
    for (int32_t i = subset.m_Start; i < subset.m_Start + subset.m_Count; ++i)
    {
        const SkinnedVertex& v = mesh->m_SourceVertices[static_cast<size_t>(i)];
        const D3DXVECTOR3 local(v.position[0] * scale, v.position[1], v.position[2] * scale);
        written += PutRoadVertex(buffer, MakeRoadVertex(position + Turn(turn, local), v.texCoord[0], v.texCoord[1]));
    }
    return written;
}

// GroundUnit(end, start) points back toward start, and the facing turn sends local +z along its
// negation. Local z therefore runs from start toward end, stretched by length, while x is scaled
// by width.
int AppendStretchedModelTriangles(int buffer, const D3DXVECTOR3& start, const D3DXVECTOR3& end, int model,
                                  float width, float vScale)
{
    const CD3DSkinnedMesh* mesh = GetPieceModel(model);
    const D3DXVECTOR3 span = end - start;
    const float length = D3DXVec3Length(&span);
    // Spans shorter than 0.01 write nothing, so a zero span never gets a facing turn or a stretch.
    if (!mesh || g_RoadMeshBuffers[buffer].locked == nullptr || length < 0.01f)
        return 0;
    const TurnXZ turn = FacingTurn(GroundUnit(end, start));
    int written = 0;
    for (const SkinnedVertex& v : mesh->m_SourceVertices)
    {
        const D3DXVECTOR3 local(v.position[0] * width, v.position[1], v.position[2] * length);
        // Vertices at local z 0 or below keep their v; the rest are scaled by length. Example: a
        // span of 150 with vScale 0.1 multiplies v by 15, so the texture repeats along the run
        // instead of stretching.
        const float texV = local.z <= 0.0f ? v.texCoord[1] : v.texCoord[1] * vScale * length;
        written += PutRoadVertex(buffer, MakeRoadVertex(start + Turn(turn, local), v.texCoord[0], texV));
    }
    return written;
}

namespace
{
    // A ground piece's vertex: its normal and tangent turned with it.
    RoadVertex TurnedGroundVertex(const SkinnedVertex& v, const TurnXZ& turn, const D3DXVECTOR3& position, float u)
    {
        const D3DXVECTOR3 normal = Turn(turn, D3DXVECTOR3(v.normal[0], v.normal[1], v.normal[2]));
        const D3DXVECTOR3 tangent = Turn(turn, D3DXVECTOR3(v.tangent[0], v.tangent[1], v.tangent[2]));
        return { { position.x, position.y, position.z },
                 { u, v.texCoord[1] },
                 { normal.x, normal.y, normal.z },
                 { tangent.x, tangent.y, tangent.z, v.tangent[3] } };
    }
}

// Always stamps the fence-post model, facing direction. flatScale scales x and z and upScale
// scales height; normals and tangents turn with it.
int AppendRotatedGroundTriangles(int buffer, const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
                                 float flatScale, float upScale)
{
    const CD3DSkinnedMesh* mesh = GetPieceModel(kFencePostModel);
    if (!mesh || g_RoadMeshBuffers[buffer].locked == nullptr)
        return 0;
    const TurnXZ turn = FacingTurn(direction);
    int written = 0;
    for (const SkinnedVertex& v : mesh->m_SourceVertices)
    {
        const D3DXVECTOR3 local(v.position[0] * flatScale, v.position[1] * upScale, v.position[2] * flatScale);
        written += PutRoadVertex(buffer, TurnedGroundVertex(v, turn, position + Turn(turn, local), v.texCoord[0]));
    }
    return written;
}

// u is multiplied by length times uScale, so the texture repeats along the span; width and height
// scale local x and y.
int AppendStretchedGroundTriangles(int buffer, const D3DXVECTOR3& start, const D3DXVECTOR3& end, int model,
                                   float width, float height, float uScale)
{
    const CD3DSkinnedMesh* mesh = GetPieceModel(model);
    const D3DXVECTOR3 span = end - start;
    const float length = D3DXVec3Length(&span);
    if (!mesh || g_RoadMeshBuffers[buffer].locked == nullptr || length < 0.01f)
        return 0;
    const TurnXZ turn = FacingTurn(GroundUnit(end, start));
    int written = 0;
    for (const SkinnedVertex& v : mesh->m_SourceVertices)
    {
        const D3DXVECTOR3 local(v.position[0] * width, v.position[1] * height, v.position[2] * length);
        written += PutRoadVertex(buffer,
                                 TurnedGroundVertex(v, turn, start + Turn(turn, local), length * uScale * v.texCoord[0]));
    }
    return written;
}

// written and refused are not reset here. They start at zero because Create3DRoadVertexBuffers
// releases, and so resets, every buffer before counting.
bool OpenRoadMeshBuffer(int buffer, const char* created, const char* warning, const char* failure)
{
    RoadMeshBuffer& b = g_RoadMeshBuffers[buffer];
    IDirect3DDevice9* device = RoadMeshDevice();
    if (b.reserved <= 0 || device == nullptr)
    {
        g_Console.Printf("%s", warning);
        return false;
    }
    g_Console.Printf("%s", created);
    // Room for kRoadMeshSpareVertices beyond the reservation. PutRoadVertex still stops at
    // reserved, so that room is never filled by it.
    const uint64_t length = (static_cast<uint64_t>(b.reserved) + kRoadMeshSpareVertices) * sizeof(RoadVertex);
    void* data = nullptr;
    // Any size over 32 bits, failed creation or failed whole-buffer lock (offset and size 0) ends
    // in the failure path.
    if (length > UINT32_MAX || FAILED(g_pMakeRoadMeshBuffer(device, static_cast<uint32_t>(length), &b.buffer)) ||
        b.buffer == nullptr || FAILED(b.buffer->Lock(0, 0, &data, 0)) || data == nullptr)
    {
        g_Console.Printf("ERROR! %s", failure);
        // A buffer created but not locked is released here, so a failed open leaves no buffer
        // behind.
        if (b.buffer)
            b.buffer->Release();
        b.buffer = nullptr;
        return false;
    }
    b.locked = static_cast<RoadVertex*>(data);
    return true;
}

// The buffer stays for drawing and only the lock ends. The warning reports how many writes
// PutRoadVertex refused.
void CloseRoadMeshBuffer(int buffer, const char* name)
{
    RoadMeshBuffer& b = g_RoadMeshBuffers[buffer];
    if (b.locked != nullptr)
        b.buffer->Unlock();
    b.locked = nullptr;
    if (b.refused > 0)
        g_Console.Printf("WARNING: %s: %d vertices beyond the %d reserved were not written!", name, b.refused,
                         b.reserved);
}

// Unlocks first when still locked, then releases. Resetting to a default RoadMeshBuffer clears the
// reservation and counts for the next build.
void ReleaseRoadMeshBuffer(int buffer)
{
    RoadMeshBuffer& b = g_RoadMeshBuffers[buffer];
    if (b.buffer)
    {
        if (b.locked)
            b.buffer->Unlock();
        b.buffer->Release();
    }
    b = RoadMeshBuffer();
}
