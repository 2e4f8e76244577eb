/*
 * Turns a loaded MS3DX model into a GPU-ready skinned mesh, and holds the entity model table, the
 * two entity effects and the entity vertex declaration. CreateFromMS3DXFile releases whatever the
 * mesh held, checks every group, triangle and vertex index, and expands each group's triangles
 * into three unshared vertices per triangle, registering the group's textures on the way. It then
 * either takes the vertex array from the per-model cache or finishes the tangents and writes the
 * cache. Then it computes the bounds, makes the vertex buffer, classifies and poses the joints,
 * uploads the vertices and builds the material list. Release undoes all of it and leaves the mesh
 * ready for another build.
 */
#include "engine/Console.h"
#include "engine/EngineLog.h"
#include "engine/EngineTimer.h"
#include "models/D3DSkinnedMesh.h"

#include "engine/Direct3D.h"
#include "engine/EngineCore.h"
#include "engine/GeometryHelpers.h"
#include "models/MS3DXModel.h"
#include "models/SkinnedVertexCache.h"
#include "models/TangentMender.h"
#include "models/TextureBank.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Paths.h"
#include "platform/system/RegularFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

// Indexed by entity type, then level of detail; ReleaseEntityModels releases and deletes every
// non-null entry and sets it back to null.
CD3DSkinnedMesh* pEntityModels[kMaxEntityModels][kEntityModelLods];
ID3DXEffect*     pEntityEffect;
ID3DXEffect*     pRobotsEffect;
// Only builds that reach the end of CreateFromMS3DXFile add to this; every early return skips the
// addition.
double           g_TotalModelLoadTime;

IDirect3DVertexDeclaration9* g_pEntityVertexDeclaration;

// The offsets follow SkinnedVertex field by field: position 0–11, texCoord 12–19, normal 20–31,
// tangent 32–47, weights at 48 as TEXCOORD1 and bone indices at 64 as TEXCOORD2, which makes the
// 80-byte stride.
const D3DVERTEXELEMENT9 kEntityVertexElements[] = {
    { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
    { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
    { 0, 20, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
    { 0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0 },
    { 0, 48, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 },
    { 0, 64, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2 },
    D3DDECL_END(),
};

// The first matching rule wins, so the order matters: "WHEEL_RIGHT_STEER" must come before
// "WHEEL_RIGHT". A joint named "WHEEL_RIGHT_STEER_1" also contains "WHEEL_RIGHT", so with the two
// swapped it would get kind 7 instead of 8.
const JointKindRule kJointKindRules[kNumJointKindRules] = {
    { false, "rotor", nullptr, 1 },
    { false, "TURRET", nullptr, 3 },
    { false, "dropship_roto", nullptr, 2 },
    { false, "dropship_doors", nullptr, 22 },
    { false, "barrel", "BARREL", 4 },
    { false, "wind_turbine", nullptr, 5 },
    { false, "copter_tail", nullptr, 6 },
    { false, "WHEEL_RIGHT_STEER", "WHEEL_LEFT_STEER", 8 },
    { false, "WHEEL_RIGHT", "WHEEL_LEFT", 7 },
    { false, "body", "BODY", 10 },
    { false, "TREAD_LEFT", nullptr, 12 },
    { false, "TREAD_RIGHT", nullptr, 13 },
    { false, "TRACK_LEFT", nullptr, 14 },
    { false, "TRACK_RIGHT", nullptr, 15 },
    { false, "base", "BASE", 20 },
    { false, "keyframed", nullptr, 21 },
    { false, "door_left", nullptr, 23 },
    { false, "door_right", nullptr, 24 },
    { false, "ROOF_DOOR_LEFT", nullptr, 25 },
    { false, "ROOF_DOOR_RIGHT", nullptr, 26 },
    { false, "STEERING_WHEEL", nullptr, 27 },
    { false, "muzzle_flash", "MUZZLE_FLASH", 28 },
    { false, "weapon_magazine", nullptr, 29 },
    { false, "shell_ejection", nullptr, 30 },
    { true, "Bip01", nullptr, 31 },
    { true, "rocket_yaw", nullptr, 32 },
    { true, "rocket_pitch", nullptr, 33 },
    { true, "center_orb", nullptr, 34 },
    { false, "building_entrance", nullptr, 35 },
};

CD3DSkinnedMesh::CD3DSkinnedMesh()
    : m_pModel(nullptr), m_pDevice(nullptr), m_pVertexBuffer(nullptr),
      m_bVerticesDirty(0), m_bUseDefaultMaterial(0), m_bCanBeInstanced(0), m_bCanBePortal(0),
      m_fAnimTime(-1.0f), m_fStartFrame(0.0f), m_fTotalFrames(0.0f), m_fRadius(0.0f)
{
    // BuildMaterials copies this default into every entry and then overwrites all but entry 0,
    // which a subset with m_Material 0 uses.
    m_DefaultMaterial.m_Diffuse = D3DXCOLOR(0.8f, 0.8f, 0.8f, 1.8f);
    m_DefaultMaterial.m_Ambient = D3DXCOLOR(0.2f, 0.2f, 0.2f, 1.0f);
    m_DefaultMaterial.m_Specular = D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
    m_DefaultMaterial.m_Emissive = D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
    m_DefaultMaterial.m_Power = 0.0f;
    m_DefaultMaterial.m_pTexture = nullptr;
    m_DefaultMaterial.m_SphereMap = 0;
    m_DefaultMaterial.m_Transparency = 1.0f;

    // -1 marks a group with no texture-bank entry; GetTriangleMaterial hands it back for such
    // groups.
    for (auto& row : m_TextureIds)
        for (int32_t& id : row)
            id = -1;
}

CD3DSkinnedMesh::~CD3DSkinnedMesh()
{
    // Owners release a mesh before deleting it; the key arrays are freed here
    // as well so that a mesh dropped without Release does not leak them.
    FreeJoints();
}

namespace
{
    // kGlassMarkerLength is the length of this marker, so skipping it leaves the rest of a name
    // that starts with the marker.
    const char kGlassMarker[] = "@glass_";
    const int  kGlassMarkerLength = 7;
    // The caps on both texture levels passed to the bank in RegisterSubsetTextures.
    const int  kFinestTextureLevel = 5;
    // The existence probe looks only in this folder, whatever texture level is asked for.
    const char kTextureProbeFormat[] = "data\\textures\\LOD1\\%s";

    // One entry per map kind, in the column order of m_TextureIds: the file suffix, the default
    // used in its place, and the console message for a missing file.
    struct SubsetMap
    {
        const char* suffix;
        const char* fallback;
        const char* message;
    };

    const SubsetMap kSubsetMapFiles[CD3DSkinnedMesh::kSubsetMaps] = {
        { "_c.tga", "DefaultColorMap.tga",
          "ERROR! Texture Cache System unable to load color map (%s), substituting default texture!" },
        { "_n.tga", "DefaultNormalMap.tga",
          "ERROR! Texture Cache System unable to load normal map (%s), substituting default texture!" },
        { "_s.tga", "DefaultSpecularMap.tga",
          "ERROR! Texture Cache System unable to load specular map (%s), substituting default texture!" },
    };

    // Group names come from model files and become texture file names: a
    // name that could leave the texture folder is not used as one.
    bool IsSafeTextureName(const char* name)
    {
        return !strchr(name, '/') && !strchr(name, '\\') && !strstr(name, "..") && !strchr(name, ':');
    }

    // Only tests whether the file can be opened as a regular file; a name longer than the 256-byte
    // buffer allows is cut off, and the shortened path is probed.
    bool TextureFileExists(const char* fileName)
    {
        char path[256];
        snprintf(path, sizeof path, kTextureProbeFormat, fileName);
        sys::RegularFile status;
        FILE* file = sys::OpenRegularFile(path, UINT64_MAX, &status);
        if (!file)
            return false;
        fclose(file);
        return true;
    }

    // Callers rely on ValidateModel having checked the triangle's vertex indices.
    D3DXVECTOR3 CornerPosition(CMS3DXModel* model, const MS3DXTriangle& triangle, int corner)
    {
        const float* p = model->m_Vertices[triangle.vertexIndices[corner]].position;
        return D3DXVECTOR3(p[0], p[1], p[2]);
    }
}

// Building and releasing.

HRESULT CD3DSkinnedMesh::CreateFromMS3DXFile(CMS3DXModel* pModel, IDirect3DDevice9* pDevice,
                                             int32_t textureLevel, uint8_t useMeshMender,
                                             uint8_t smoothNormals)
{
    double start = GetTimerTime();
    if (!pModel)
        return E_INVALIDARG;
    // Drops any earlier model, buffer and joints, so the same mesh can be built again.
    if (Release() < 0)
        return E_FAIL;
    m_pModel = pModel;
    m_pDevice = pDevice;
    // On failure m_pModel stays set and owned; a later Release or rebuild deletes it.
    if (!ValidateModel())
        return E_FAIL;

    BuildVertices(textureLevel);
    // Three vertices per triangle listed by the groups, e.g. 40 triangles give 120.
    const int32_t built = static_cast<int32_t>(m_SourceVertices.size());
    // Models whose file name is too short to name a cache would all share
    // one file; they are built every time instead.
    std::string cachePath = CSkinnedVertexCache::PathForModel(m_pModel->m_Path);
    // A model path that maps to the same cache file as the empty name is treated as having no
    // cache of its own.
    const bool cacheable = cachePath != CSkinnedVertexCache::PathForModel("");
    std::vector<SkinnedVertex> cached;
    // The cache is used only when Read reports success for exactly `built` vertices. BuildVertices
    // has already run either way, so subsets, textures and face normals always come from the
    // model.
    if (cacheable &&
        CSkinnedVertexCache::Read(cachePath.c_str(), m_pModel->m_Path, built, &cached) == VertexCacheRead::Read)
    {
        m_SourceVertices.swap(cached);
    }
    else
    {
        // Only a freshly built array is written to the cache, after its tangents are final.
        FinishTangents(useMeshMender, smoothNormals);
        if (cacheable)
        {
            WriteLogLine("Writing vertex cache - '%s'", cachePath.c_str());
            CSkinnedVertexCache::Write(cachePath.c_str(), m_SourceVertices);
        }
    }

    // Both bounds come from the final array, whether cached or built; ComputeBox reads model
    // positions instead and skips '*' groups, which the sphere includes.
    ComputeBoundingSphere(&m_vCentre, &m_fRadius);
    ComputeBox();
    m_WorkVertices.resize(built);
    // With no vertices or no device there is no buffer; the UploadVertices call below then returns
    // E_FAIL, and that result is not checked.
    if (built > 0 && m_pDevice)
    {
        if (FAILED(m_pDevice->CreateVertexBuffer(static_cast<uint32_t>(built) * sizeof(SkinnedVertex),
                                                 D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &m_pVertexBuffer,
                                                 nullptr)))
        {
            m_pVertexBuffer = nullptr;
            g_Console.Printf("ERROR! CreateVertexBuffer failed in CD3DSkinnedMesh::CreateFromMS3DXFile()");
            return E_FAIL;
        }
    }
    // The joints are classified before the first AnimateJoints call. That call poses them at
    // m_fAnimTime, which Release has just set to -1.
    ClassifyJoints();
    AnimateJoints(m_fAnimTime, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1, IdentityMatrix());
    UploadVertices();
    BuildMaterials();
    m_fTotalFrames = static_cast<float>(m_pModel->m_TotalFrames);
    g_TotalModelLoadTime += GetTimerTime() - start;
    return S_OK;
}

// A model is expected to come from the checked reader, but it is checked
// again here because every index below is used to address an array.
bool CD3DSkinnedMesh::ValidateModel()
{
    // More than kMaxSubsetTextures groups would index past the rows of m_TextureIds; the two index
    // loops guard every array access in BuildVertices and ComputeBox.
    const char* path = m_pModel->m_Path;
    if (m_pModel->m_Groups.size() > static_cast<size_t>(kMaxSubsetTextures))
    {
        WriteLogLine("ERROR! Model '%s' has %d groups, more than %d; not built", path,
                              static_cast<int>(m_pModel->m_Groups.size()), kMaxSubsetTextures);
        return false;
    }
    for (const MS3DXGroup& group : m_pModel->m_Groups)
        for (uint16_t t : group.triangleIndices)
            if (t >= m_pModel->m_Triangles.size())
            {
                WriteLogLine("ERROR! Model '%s' names triangle %d, which it does not have; not built",
                                      path, t);
                return false;
            }
    for (const MS3DXTriangle& triangle : m_pModel->m_Triangles)
        for (uint16_t v : triangle.vertexIndices)
            if (v >= m_pModel->m_Vertices.size())
            {
                WriteLogLine("ERROR! Model '%s' names vertex %d, which it does not have; not built",
                                      path, v);
                return false;
            }
    return true;
}

// Sizes every per-corner, per-triangle and per-group array from the group triangle lists. A
// triangle named by two groups is expanded twice.
void CD3DSkinnedMesh::BuildVertices(int32_t textureLevel)
{
    size_t triangles = 0;
    for (const MS3DXGroup& group : m_pModel->m_Groups)
        triangles += group.triangleIndices.size();
    m_SourceVertices.assign(triangles * 3, SkinnedVertex{});
    m_VertexBoneIds.assign(triangles * 3, 0);
    m_FaceNormals.assign(triangles, D3DXVECTOR3(0, 0, 0));
    m_Subsets.assign(m_pModel->m_Groups.size(), MeshSubset{});
    for (auto& row : m_TextureIds)
        for (int32_t& id : row)
            id = -1;

    int32_t v = 0, t = 0;
    for (size_t g = 0; g < m_pModel->m_Groups.size(); ++g)
    {
        const MS3DXGroup& group = m_pModel->m_Groups[g];
        MeshSubset& subset = m_Subsets[g];
        // The offset of one lets 0 stand for the default material in entry 0 of m_Materials.
        subset.m_Material = group.materialIndex + 1;
        subset.m_Start = v;
        subset.m_Glass = 0;
        RegisterSubsetTextures(static_cast<int32_t>(g), group.name, textureLevel);
        for (uint16_t triangleIndex : group.triangleIndices)
        {
            const MS3DXTriangle& triangle = m_pModel->m_Triangles[triangleIndex];
            for (int k = 0; k < 3; ++k, ++v)
            {
                const MS3DXVertex& source = m_pModel->m_Vertices[triangle.vertexIndices[k]];
                SkinnedVertex& out = m_SourceVertices[v];
                memcpy(out.position, source.position, sizeof out.position);
                out.texCoord[0] = triangle.u[k];
                out.texCoord[1] = triangle.v[k];
                memcpy(out.normal, triangle.normals[k], sizeof out.normal);
                out.boneIndices[0] = source.boneIndex;
                for (int b = 0; b < 3; ++b)
                    out.boneIndices[b + 1] = source.boneIndices[b];
                // Weights are whole percentages. A corner with none gets 100 on its first bone.
                // The fourth weight takes the remainder, clamped at 0: weights 50, 30 and 0 become
                // 0.5, 0.3, 0 and 0.2.
                int w0 = source.weights[0], w1 = source.weights[1], w2 = source.weights[2];
                if (w0 == 0 && w1 == 0 && w2 == 0)
                    w0 = 100;
                out.weights[0] = w0 / 100.0f;
                out.weights[1] = w1 / 100.0f;
                out.weights[2] = w2 / 100.0f;
                out.weights[3] = std::max(0, 100 - w0 - w1 - w2) / 100.0f;   // never negative
                m_VertexBoneIds[v] = source.boneIndex;
            }
            D3DXVECTOR3 p0 = CornerPosition(m_pModel, triangle, 0), p1 = CornerPosition(m_pModel, triangle, 1),
                        p2 = CornerPosition(m_pModel, triangle, 2);
            // The face normal is (p1−p2)×(p1−p0), normalized, and feeds the tangent basis of this
            // one triangle.
            D3DXVECTOR3 e1 = p1 - p2, e2 = p1 - p0, cross;
            D3DXVec3Cross(&cross, &e1, &e2);
            D3DXVec3Normalize(&m_FaceNormals[t], &cross);
            D3DXVECTOR4 tangent;
            ComputeTangentBasis(p0, p1, p2, D3DXVECTOR2(triangle.u[0], triangle.v[0]),
                                D3DXVECTOR2(triangle.u[1], triangle.v[1]), D3DXVECTOR2(triangle.u[2], triangle.v[2]),
                                m_FaceNormals[t], &tangent);
            // v has already moved past the triangle's three corners, so v−1 to v−3 are its
            // corners, and all three get the same tangent.
            for (int k = 1; k <= 3; ++k)
                memcpy(m_SourceVertices[v - k].tangent, &tangent.x, sizeof(float) * 4);
            ++t;
        }
        // Three times the number of triangles the group lists.
        subset.m_Count = v - subset.m_Start;
    }
}

// A texture level of -1 or a group name starting with '*' registers nothing, and the group's ids
// stay -1.
void CD3DSkinnedMesh::RegisterSubsetTextures(int32_t group, const char* groupName, int32_t textureLevel)
{
    if (textureLevel == -1 || groupName[0] == '*')
        return;
    const char* baseName = groupName;
    if (strstr(groupName, kGlassMarker))
    {
        // For "@glass_cockpit" the base name becomes "cockpit", so the maps looked for are
        // "cockpit_c.tga", "cockpit_n.tga" and "cockpit_s.tga".
        baseName = strlen(groupName) >= static_cast<size_t>(kGlassMarkerLength) ? groupName + kGlassMarkerLength : "";
        m_Subsets[group].m_Glass = 1;
    }
    bool safe = IsSafeTextureName(baseName);
    if (!safe)
        g_Console.Printf("ERROR! Texture Cache System refused the group name (%s) as a file name", groupName);

    // For level 1, high is 1 and low is max(3, 4) = 4; for level 3 they are 3 and 5; for level 7
    // both are 5.
    const int32_t high = std::min(textureLevel, kFinestTextureLevel);
    const int32_t low = std::max(std::min(textureLevel + 2, kFinestTextureLevel), 4);
    for (int map = 0; map < kSubsetMaps; ++map)
    {
        char fileName[128];
        snprintf(fileName, sizeof fileName, "%s%s", baseName, kSubsetMapFiles[map].suffix);
        const char* name = fileName;
        // A refused name skips the probe and the per-map message, since one refusal line was
        // already printed, and takes the default map.
        if (!safe || !TextureFileExists(fileName))
        {
            if (safe)
                g_Console.Printf(kSubsetMapFiles[map].message, fileName);
            name = kSubsetMapFiles[map].fallback;
        }
        m_TextureIds[group][map] = g_TextureBank.AddEntry(name, high, low, 4.0f, 0.5f);
    }
}

// The mender takes precedence over smoothing; with neither flag set to 1, the file normals and
// per-triangle tangents stay as built.
void CD3DSkinnedMesh::FinishTangents(uint8_t useMeshMender, uint8_t smoothNormals)
{
    if (useMeshMender == 1)
        MendCorners();
    else if (smoothNormals == 1)
        SmoothCorners();
}

// Each corner goes to the mender as its own index. The result is used only when the mender
// succeeds and returns as many indices as there are corners, which keeps the subset ranges valid;
// otherwise the vertices stay as built.
void CD3DSkinnedMesh::MendCorners()
{
    std::vector<MenderVertex> corners(m_SourceVertices.size());
    std::vector<uint32_t> indices(m_SourceVertices.size());
    for (size_t c = 0; c < m_SourceVertices.size(); ++c)
    {
        const SkinnedVertex& s = m_SourceVertices[c];
        corners[c].position = D3DXVECTOR3(s.position[0], s.position[1], s.position[2]);
        corners[c].normal = D3DXVECTOR3(s.normal[0], s.normal[1], s.normal[2]);
        corners[c].s = s.texCoord[0];
        corners[c].t = s.texCoord[1];
        indices[c] = static_cast<uint32_t>(c);
    }
    std::vector<MenderVertex> mended;
    std::vector<uint32_t> mendedIndices, newToOld;
    if (!CTangentMender::Mend(corners, indices, &mended, &mendedIndices, &newToOld) ||
        mendedIndices.size() != m_SourceVertices.size())
        return;
    // A copy is needed because newToOld can point at a corner that this loop has already
    // overwritten.
    std::vector<SkinnedVertex> source = m_SourceVertices;
    for (size_t c = 0; c < m_SourceVertices.size(); ++c)
    {
        const MenderVertex& m = mended[mendedIndices[c]];
        SkinnedVertex& out = m_SourceVertices[c];
        memcpy(out.position, &m.position.x, sizeof out.position);
        memcpy(out.normal, &m.normal.x, sizeof out.normal);
        out.texCoord[0] = m.s;
        out.texCoord[1] = m.t;
        memcpy(out.tangent, &m.tangent.x, sizeof(float) * 3);
        out.tangent[3] = -1.0f;
        memcpy(out.weights, source[newToOld[mendedIndices[c]]].weights, sizeof out.weights);
    }
}

// Every corner takes the mean normal and tangent of the corners that share its
// position and texture coordinates exactly (itself included).
void CD3DSkinnedMesh::SmoothCorners()
{
    struct Sum
    {
        float normal[3] = {};
        float tangent[4] = {};
        int   count = 0;
    };
    // The key is the raw bytes of position and texture coordinates, so only bit-identical values
    // merge; 0.0 and -0.0 count as different.
    auto keyOf = [](const SkinnedVertex& v) {
        std::string key(reinterpret_cast<const char*>(v.position), sizeof v.position);
        key.append(reinterpret_cast<const char*>(v.texCoord), sizeof v.texCoord);
        return key;
    };
    std::unordered_map<std::string, Sum> sums;
    for (const SkinnedVertex& v : m_SourceVertices)
    {
        Sum& sum = sums[keyOf(v)];
        for (int i = 0; i < 3; ++i)
            sum.normal[i] += v.normal[i];
        for (int i = 0; i < 4; ++i)
            sum.tangent[i] += v.tangent[i];
        ++sum.count;
    }
    // The means are not renormalized: two unit normals at right angles average to a length of
    // about 0.707. Only tangent xyz is averaged, and w is set to 1.
    for (SkinnedVertex& v : m_SourceVertices)
    {
        const Sum& sum = sums[keyOf(v)];
        float n = static_cast<float>(std::max(sum.count, 1));
        for (int i = 0; i < 3; ++i)
        {
            v.normal[i] = sum.normal[i] / n;
            v.tangent[i] = sum.tangent[i] / n;
        }
        v.tangent[3] = 1.0f;
    }
}

void CD3DSkinnedMesh::ComputeBox()
{
    // Seeded at ±99999, so a model with no drawable triangles ends with the minimum above the
    // maximum.
    m_vBoxMin = D3DXVECTOR3(99999.0f, 99999.0f, 99999.0f);
    m_vBoxMax = D3DXVECTOR3(-99999.0f, -99999.0f, -99999.0f);
    for (const MS3DXGroup& group : m_pModel->m_Groups)
    {
        if (group.name[0] == '*')
            continue;
        for (uint16_t t : group.triangleIndices)
            for (int k = 0; k < 3; ++k)
            {
                D3DXVECTOR3 p = CornerPosition(m_pModel, m_pModel->m_Triangles[t], k);
                D3DXVec3Minimize(&m_vBoxMin, &m_vBoxMin, &p);
                D3DXVec3Maximize(&m_vBoxMax, &m_vBoxMax, &p);
            }
    }
}

// Entry i + 1 holds model material i, which matches the + 1 in BuildVertices. The material's
// transparency becomes the alpha of all four colours.
void CD3DSkinnedMesh::BuildMaterials()
{
    m_Materials.assign(m_pModel->m_Materials.size() + 1, m_DefaultMaterial);
    for (size_t i = 0; i < m_pModel->m_Materials.size(); ++i)
    {
        const MS3DXMaterial& source = m_pModel->m_Materials[i];
        SkinnedMaterial& out = m_Materials[i + 1];
        float a = source.transparency;
        out.m_Diffuse = D3DXCOLOR(source.diffuse[0], source.diffuse[1], source.diffuse[2], a);
        out.m_Ambient = D3DXCOLOR(source.ambient[0], source.ambient[1], source.ambient[2], a);
        out.m_Specular = D3DXCOLOR(source.specular[0], source.specular[1], source.specular[2], a);
        out.m_Emissive = D3DXCOLOR(source.emissive[0], source.emissive[1], source.emissive[2], a);
        out.m_Power = source.shininess;
        out.m_pTexture = nullptr;
        // Either 0 or 0x80, never a plain 1.
        out.m_SphereMap = static_cast<uint8_t>(source.mode) & 0x80;
        out.m_Transparency = a;
    }
}

// Always returns S_OK. It leaves m_TextureIds and the bounds as they were; BuildVertices resets
// the ids on the next build.
HRESULT CD3DSkinnedMesh::Release()
{
    if (m_pModel)
    {
        m_pModel->Clear();
        delete m_pModel;
        m_pModel = nullptr;
    }
    m_pDevice = nullptr;
    if (m_pVertexBuffer)
    {
        m_pVertexBuffer->Release();
        m_pVertexBuffer = nullptr;
    }
    m_WorkVertices.clear();
    m_SourceVertices.clear();
    m_VertexBoneIds.clear();
    m_FaceNormals.clear();
    m_Subsets.clear();
    for (SkinnedMaterial& material : m_Materials)
        if (material.m_pTexture)
        {
            material.m_pTexture->Release();
            material.m_pTexture = nullptr;
        }
    m_Materials.clear();
    m_fAnimTime = -1.0f;
    m_bUseDefaultMaterial = 0;
    m_fStartFrame = 0.0f;
    m_bVerticesDirty = 0;
    FreeJoints();
    return S_OK;
}

// Nulling the pointers and counts lets the destructor call this again after Release without
// deleting anything twice.
void CD3DSkinnedMesh::FreeJoints()
{
    for (SkinnedJoint& joint : m_Joints)
    {
        delete[] joint.m_pRotationKeys;
        delete[] joint.m_pPositionKeys;
        joint.m_pRotationKeys = nullptr;
        joint.m_pPositionKeys = nullptr;
        joint.m_NumRotationKeys = joint.m_NumPositionKeys = 0;
    }
    m_Joints.clear();
}

HRESULT CD3DSkinnedMesh::UploadVertices()
{
    if (!m_pVertexBuffer || !m_pModel)
        return E_FAIL;
    // The working copy is refreshed from the source vertices on every upload; it is what a device
    // reset rebuilds the buffer from.
    m_WorkVertices = m_SourceVertices;
    D3DVERTEXBUFFER_DESC desc = {};
    m_pVertexBuffer->GetDesc(&desc);
    const size_t bytes = m_WorkVertices.size() * sizeof(SkinnedVertex);
    // Checks against the buffer's real size, so vertices added after creation cannot overrun it.
    if (bytes > desc.Size)
    {
        WriteLogLine("ERROR! %d vertices do not fit the vertex buffer in CD3DSkinnedMesh::UploadVertices()",
                              static_cast<int>(m_WorkVertices.size()));
        return E_FAIL;
    }
    void* data = nullptr;
    // Offset and size 0 lock the whole buffer. An empty array is locked and unlocked without a
    // copy.
    HRESULT result = m_pVertexBuffer->Lock(0, 0, &data, 0);
    if (FAILED(result))
        return result;
    if (bytes)
        memcpy(data, m_WorkVertices.data(), bytes);
    return m_pVertexBuffer->Unlock();
}

void CD3DSkinnedMesh::ComputeBoundingSphere(D3DXVECTOR3* pCentre, float* pRadius)
{
    // An empty mesh gets a unit sphere at the origin. Otherwise D3DX reads the first three floats
    // of each 80-byte vertex.
    if (m_SourceVertices.empty())
    {
        *pCentre = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        *pRadius = 1.0f;
        return;
    }
    D3DXComputeBoundingSphere(reinterpret_cast<const D3DXVECTOR3*>(m_SourceVertices[0].position),
                              static_cast<uint32_t>(m_SourceVertices.size()), sizeof(SkinnedVertex), pCentre,
                              pRadius);
}

// Queries.

float CD3DSkinnedMesh::GetTotalFrames()
{
    // Without a model, a mesh reports 0 frames and 30 frames per second.
    return m_pModel ? static_cast<float>(m_pModel->m_TotalFrames) : 0.0f;
}

float CD3DSkinnedMesh::GetAnimationFPS()
{
    return m_pModel ? m_pModel->m_AnimationFPS : 30.0f;
}

int32_t CD3DSkinnedMesh::GetNumSubsets()
{
    return static_cast<int32_t>(m_Subsets.size());
}

// Subsets are contiguous and do not overlap, so at most one matches. With subsets at 0 (6
// vertices) and 6 (3 vertices), vertex 7 falls in subset 1. An empty subset's range ends before
// its start and matches nothing. With no match, -1 is returned and *pGlass is left alone.
int32_t CD3DSkinnedMesh::GetTriangleMaterial(int32_t vertexIndex, uint8_t* pGlass)
{
    int32_t result = -1;
    for (size_t s = 0; s < m_Subsets.size() && s < static_cast<size_t>(kMaxSubsetTextures); ++s)
    {
        const MeshSubset& subset = m_Subsets[s];
        if (vertexIndex >= subset.m_Start && vertexIndex <= subset.m_Start + subset.m_Count - 1)
        {
            result = m_TextureIds[s][0];
            if (pGlass)
                *pGlass = subset.m_Glass;
        }
    }
    return result;
}

float CD3DSkinnedMesh::GetMaxVertexHeight()
{
    // -99999 for an empty mesh; the heights are those of the unposed source positions.
    float height = -99999.0f;
    for (const SkinnedVertex& v : m_SourceVertices)
        height = std::max(height, v.position[1]);
    return height;
}

void CD3DSkinnedMesh::SetAllJointMatrices(D3DXMATRIX matrix)
{
    for (SkinnedJoint& joint : m_Joints)
        joint.m_Skinning = matrix;
}

void CD3DSkinnedMesh::BindVertexBuffer()
{
    if (m_pDevice && m_pVertexBuffer)
        m_pDevice->SetStreamSource(0, m_pVertexBuffer, 0, sizeof(SkinnedVertex));
}

// An out-of-range index leaves *ppVertex as it was, so the caller's initial value is what it sees.
void CD3DSkinnedMesh::GetSourceVertex(int32_t index, SkinnedVertex** ppVertex)
{
    if (index >= 0 && static_cast<size_t>(index) < m_SourceVertices.size())
        *ppVertex = &m_SourceVertices[index];
}

// With D3DX row vectors, a point turns about X, then Y, then Z. The fourth row of the rotation
// product is (0, 0, 0, 1), so writing its first three entries sets only the translation.
D3DXMATRIX MakeJointMatrix(float x, float y, float z, float px, float py, float pz)
{
    D3DXMATRIX rx, ry, rz;
    D3DXMatrixRotationX(&rx, x);
    D3DXMatrixRotationY(&ry, y);
    D3DXMatrixRotationZ(&rz, z);
    D3DXMATRIX m = rx * ry * rz;
    m(3, 0) = px;
    m(3, 1) = py;
    m(3, 2) = pz;
    return m;
}

namespace
{
    // Null is a no-op, and the pointer is cleared, so repeated calls release once.
    template <typename T>
    void ReleaseObject(T*& object)
    {
        if (object)
        {
            object->Release();
            object = nullptr;
        }
    }
}

// Each mesh is released before it is deleted, as its lifetime requires. pRobotsEffect is not
// released here.
void ReleaseEntityModels()
{
    for (auto& levels : pEntityModels)
        for (CD3DSkinnedMesh*& mesh : levels)
            if (mesh)
            {
                mesh->Release();
                delete mesh;
                mesh = nullptr;
            }
    ReleaseObject(g_pEntityVertexDeclaration);
    ReleaseObject(pEntityEffect);
}

bool CreateEntityVertexDeclaration()
{
    // Any earlier declaration is released first, so rebuilding after a device reset does not keep
    // the old one; on failure the pointer is null.
    ReleaseObject(g_pEntityVertexDeclaration);
    if (!g_pD3DDevice ||
        FAILED(g_pD3DDevice->CreateVertexDeclaration(kEntityVertexElements, &g_pEntityVertexDeclaration)))
    {
        g_pEntityVertexDeclaration = nullptr;
        g_pEngineCore->ReportError("Failed to create GPU entity vertex declaration.");
        return false;
    }
    return true;
}
