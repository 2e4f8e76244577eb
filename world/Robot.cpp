/*
 * Loads and releases the Direct3D resources of the main-menu scene, and holds the robots'
 * per-instance state. Device objects come through the g_RobotResourceServices table, which starts
 * as the device wrappers and can be replaced by assigning another table. InitRobots loads the
 * effect and sets its light constants, then creates the vertex declaration (a failure aborts and
 * drops the effect) and the shadow map (a failure is only logged). LoadRobotParts clears the part,
 * builds one flat-shaded vertex array from the city model ordered by material, copies it into two
 * vertex buffers and registers three texture-bank entries per material. Any failure throws inside,
 * is caught, and leaves the part cleared with g_RobotPartsFailed set. ReleaseRobots undoes all of
 * this.
 */
#include "world/Robot.h"

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "models/D3DSkinnedMesh.h"
#include "models/TextureBank.h"
#include "models/VX_Model.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "world/GameWorld.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

IDirect3DVertexDeclaration9* g_pRobotVertexDeclaration;

// The offsets 0, 12, 20, 32 and 48 pack position, first UV, normal, tangent and second UV into 56
// bytes. RobotVertex's fields must keep this order and these offsets, and the second UV carries
// the barrel and turret flags.
const D3DVERTEXELEMENT9 kRobotVertexElements[6] = {
    { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
    { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
    { 0, 20, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
    { 0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0 },
    { 0, 48, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 },
    D3DDECL_END(),
};
uint8_t                      g_MainMenuVisualization;
IDirect3DTexture9*           g_pRobotShadowMap;
IDirect3DSurface9*           g_pRobotShadowMapSurface;
uint8_t                      g_RobotView;
int32_t                      g_LocalRobotIndex = -1;
double                       g_MainMenuFade;
double                       g_RobotPartsLoadTimes[2];
uint8_t                      g_RobotPartsFailed;
uint8_t                      g_MenuRobotsVisible = 1;
double                       g_MenuRobotAnimationStart[2];

namespace
{
    // Color, normal and specular suffixes, in the same order as the effect slots that
    // SetRobotPartTextures binds.
    const char kMapSuffixes[3][8] = { "_c.tga", "_n.tga", "_s.tga" };
    const char kSkyMaterialMark[] = "MainMenuSky";

    // Nulls the output first, so a missing device gives both D3DERR_INVALIDCALL and a null
    // pointer, which the callers check.
    HRESULT DeviceVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out)
    {
        *out = nullptr;
        return g_pD3DDevice ? g_pD3DDevice->CreateVertexDeclaration(elements, out) : D3DERR_INVALIDCALL;
    }

    HRESULT DeviceTexture(uint32_t width, uint32_t height, uint32_t usage, D3DFORMAT format, IDirect3DTexture9** out)
    {
        *out = nullptr;
        // One mip level in the default pool, as a render target requires.
        return g_pD3DDevice ? g_pD3DDevice->CreateTexture(width, height, 1, usage, format, D3DPOOL_DEFAULT, out, nullptr)
                            : D3DERR_INVALIDCALL;
    }

    HRESULT DeviceVertexBuffer(uint32_t bytes, IDirect3DVertexBuffer9** out)
    {
        *out = nullptr;
        // A managed, write-only buffer: it is filled once by FillBuffer and never read back.
        return g_pD3DDevice ? g_pD3DDevice->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, out, nullptr)
                            : D3DERR_INVALIDCALL;
    }

    // Nulls the pointer after releasing it, so calling again, or on null, does nothing.
    template <typename T> void Release(T*& object)
    {
        if (object)
            object->Release();
        object = nullptr;
    }

    void SetVector(ID3DXEffect* effect, const char* name, float x, float y, float z, float w)
    {
        const D3DXVECTOR4 value(x, y, z, w);
        effect->SetVector(name, &value);
    }

    void SetFloat3(ID3DXEffect* effect, const char* name, float x, float y, float z)
    {
        const float value[3] = { x, y, z };
        effect->SetValue(name, value, sizeof value);
    }

    void SetLightConstants(ID3DXEffect* effect)
    {
        SetFloat3(effect, "light.dir", 1.0f, 1.0f, 1.0f);
        SetFloat3(effect, "light.pos", 0.0f, 0.0f, 0.0f);
        SetVector(effect, "light.ambient", 1.0f, 1.0f, 1.0f, 1.0f);
        SetVector(effect, "light.diffuse", 1.0f, 1.0f, 1.0f, 1.0f);
        SetVector(effect, "light.specular", 1.0f, 1.0f, 1.0f, 1.0f);
        effect->SetFloat("light.spotInnerCone", 1.5707964f);
        effect->SetFloat("light.spotOuterCone", 2.268928f);
        effect->SetFloat("light.radius", 150.0f);
    }

    void CreateVertexDeclaration()
    {
        // Releases any earlier declaration, so that calling InitRobots again replaces it.
        Release(g_pRobotVertexDeclaration);
        if (FAILED(g_RobotResourceServices.m_pfnCreateVertexDeclaration(kRobotVertexElements,
                                                                        &g_pRobotVertexDeclaration)) ||
            !g_pRobotVertexDeclaration)
            throw std::runtime_error("Failed to create vertex declaration.");
    }

    // The shadow map failures only print: the shadow pass then has no target.
    void CreateShadowMap()
    {
        // The surface comes from the texture, so it is released before the texture.
        Release(g_pRobotShadowMapSurface);
        Release(g_pRobotShadowMap);
        if (FAILED(g_RobotResourceServices.m_pfnCreateTexture(kRobotShadowMapSize, kRobotShadowMapSize,
                                                              D3DUSAGE_RENDERTARGET, D3DFMT_R32F, &g_pRobotShadowMap)) ||
            !g_pRobotShadowMap)
        {
            g_pRobotShadowMap = nullptr;
            g_Console.Printf("CGameEngine::[InitRobots ERROR: Failed to create robotshadow map InitRobots!]");
            return;
        }
        // The texture's top level is the surface the shadow pass renders into.
        if (FAILED(g_pRobotShadowMap->GetSurfaceLevel(0, &g_pRobotShadowMapSurface)) || !g_pRobotShadowMapSurface)
        {
            g_pRobotShadowMapSurface = nullptr;
            g_Console.Printf("CGameEngine::[InitRobots ERROR: Failed to create self-shadow shadow map surface!");
        }
    }

    D3DXVECTOR4 TriangleTangent(const D3DXVECTOR3 (&p)[3], const D3DXVECTOR2 (&t)[3], const D3DXVECTOR3& normal)
    {
        // (1,0,0,1) is the fallback, for when the basis has no usable length.
        D3DXVECTOR4 tangent(1.0f, 0.0f, 0.0f, 1.0f);
        ComputeTangentBasis(p[0], p[1], p[2], t[0], t[1], t[2], normal, &tangent);
        const float length = std::sqrt(tangent.x * tangent.x + tangent.y * tangent.y + tangent.z * tangent.z);
        // A triangle without texture area has no tangent of its own.
        if (!(length > 1e-6f) || !std::isfinite(length))
            return D3DXVECTOR4(1.0f, 0.0f, 0.0f, 1.0f);
        // Normalizes x, y and z, and reduces w to a handedness sign of ±1.
        return D3DXVECTOR4(tangent.x / length, tangent.y / length, tangent.z / length, tangent.w < 0.0f ? -1.0f : 1.0f);
    }

    D3DXVECTOR3 FaceNormal(const D3DXVECTOR3 (&p)[3])
    {
        D3DXVECTOR3 normal(0.0f, 1.0f, 0.0f);
        ComputeTriangleNormal(&normal, p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z);
        // A degenerate triangle can give a non-finite normal; such a triangle faces straight up
        // instead.
        if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z))
            normal = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        return normal;
    }

    // Each triangle gets three vertices of its own with the face normal, so shading is flat and
    // nothing is shared. An out-of-range vertex index puts that corner at the origin with bone -1.
    void AppendTriangle(const CModel& model, const ModelTriangle& triangle, int32_t barrel, int32_t turret,
                        std::vector<RobotVertex>* out)
    {
        D3DXVECTOR3 p[3];
        D3DXVECTOR2 t[3];
        int32_t bones[3];
        for (int k = 0; k < 3; ++k)
        {
            const int32_t index = triangle.m_VertexIndices[k];
            const bool valid = index >= 0 && index < model.m_NumVertices;
            const ModelVertex* vertex = valid ? &model.m_pVertices[index] : nullptr;
            p[k] = vertex ? D3DXVECTOR3(vertex->m_Location[0], vertex->m_Location[1], vertex->m_Location[2])
                          : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            bones[k] = vertex ? vertex->m_BoneId : -1;
            t[k] = D3DXVECTOR2(triangle.m_S[k], triangle.m_T[k]);
        }
        const D3DXVECTOR3 normal = FaceNormal(p);
        const D3DXVECTOR4 tangent = TriangleTangent(p, t, normal);
        for (int k = 0; k < 3; ++k)
        {
            RobotVertex vertex;
            vertex.m_vPosition = p[k];
            vertex.m_TexCoord0 = t[k];
            vertex.m_vNormal = normal;
            vertex.m_vTangent = tangent;
            // The second UV is (1,0) on a barrel-joint vertex and (0,1) on a turret-joint vertex.
            // For example, with bone 4, barrel 4 and turret 7 it is (1,0). The >= 0 check keeps a
            // bone of -1 from matching a negative joint index.
            vertex.m_TexCoord1 = D3DXVECTOR2(bones[k] >= 0 && bones[k] == barrel ? 1.0f : 0.0f,
                                             bones[k] >= 0 && bones[k] == turret ? 1.0f : 0.0f);
            out->push_back(vertex);
        }
    }

    // The model's triangles ordered by material, with each material's range.
    std::vector<RobotVertex> BuildVertices(CModel& model, RobotPartModel* part)
    {
        std::vector<RobotVertex> vertices;
        const int32_t barrel = model.GetJointIndexByName("barrel");
        const int32_t turret = model.GetJointIndexByName("turret");
        for (int32_t m = 0; m < part->m_NumMaterials; ++m)
        {
            // Ranges count triangles, not vertices. If material 0 has 10 triangles and material 1
            // has 4, they get first 0 count 10 and first 10 count 4. Groups whose material lies
            // past the clamped material count are never drawn.
            part->m_MaterialFirstTriangle[m] = static_cast<int32_t>(vertices.size() / 3);
            for (int32_t g = 0; g < model.m_NumGroups; ++g)
            {
                const ModelGroup& group = model.m_pGroups[g];
                if (group.m_MaterialIndex != m)
                    continue;
                for (int32_t i = 0; i < group.m_NumTriangles; ++i)
                {
                    const int32_t triangle = group.m_pTriangleIndices[i];
                    // Triangle indices outside the model are skipped.
                    if (triangle >= 0 && triangle < model.m_NumTriangles)
                        AppendTriangle(model, model.m_pTriangles[triangle], barrel, turret, &vertices);
                }
            }
            part->m_MaterialTriangles[m] = static_cast<int32_t>(vertices.size() / 3) - part->m_MaterialFirstTriangle[m];
        }
        return vertices;
    }

    IDirect3DVertexBuffer9* FillBuffer(const std::vector<RobotVertex>& vertices, const char* createError,
                                       const char* lockError)
    {
        const uint32_t bytes = static_cast<uint32_t>(vertices.size() * sizeof(RobotVertex));
        IDirect3DVertexBuffer9* buffer = nullptr;
        // An empty vertex array throws as well, so every part that loads has a buffer with data in
        // it.
        if (bytes == 0 || FAILED(g_RobotResourceServices.m_pfnCreateVertexBuffer(bytes, &buffer)) || !buffer)
            throw std::runtime_error(createError);
        void* data = nullptr;
        // A failed lock releases the new buffer before throwing, so the caller never holds half a
        // buffer.
        if (FAILED(buffer->Lock(0, bytes, &data, 0)) || !data)
        {
            buffer->Release();
            throw std::runtime_error(lockError);
        }
        memcpy(data, vertices.data(), bytes);
        buffer->Unlock();
        return buffer;
    }

    // A material's texture name comes from the model file: it may not leave
    // the data tree.
    bool IsSafeMapName(const char* name)
    {
        // Rejects null or empty names, a leading slash or backslash, any ".." and any colon.
        return name && name[0] && name[0] != '/' && name[0] != '\\' && !strstr(name, "..") && !strchr(name, ':');
    }

    void RegisterMaterialTextures(const CModel& model, RobotPartModel* part)
    {
        for (int32_t m = 0; m < part->m_NumMaterials; ++m)
        {
            const ModelMaterial& material = model.m_pMaterials[m];
            // Sky materials are found by a mark in the material's name.
            part->m_MaterialIsSky[m] = material.m_pName && strstr(material.m_pName, kSkyMaterialMark) ? 1 : 0;
            const char* base = material.m_pTextureFilename;
            // A skipped material keeps the bank ids of -1 that ClearPartModel set.
            if (!IsSafeMapName(base))
            {
                g_Console.Printf("CGameEngine::[LoadRobotParts: material %d has no usable texture name; its maps "
                                 "are the defaults]", m);
                continue;
            }
            for (int map = 0; map < 3; ++map)
            {
                char name[160];
                // "robot" becomes "robot_c.tga", "robot_n.tga" and "robot_s.tga"; a longer name is
                // cut to fit the 160-byte buffer.
                snprintf(name, sizeof name, "%s%s", base, kMapSuffixes[map]);
                part->m_Materials[m].m_BankIds[map] = g_Engine.AddTextureBankEntry(name, 1, 4, 4.0f, 0.5f);
            }
        }
    }

    void LoadCityModel(RobotPartModel* part)
    {
        CModel* model = new CModel;
        model->Init();
        // The model is attached before loading, so that if loading throws, LoadRobotParts' catch
        // can still destroy it.
        part->m_pModel = model;
        part->m_pLODModel = model;   // one model serves both levels
        if (!g_Engine.m_Package.LoadModel(kMainMenuCityModelFile, model) || model->m_NumTriangles <= 0)
            throw std::runtime_error("Unable to load the robot part model.");
        model->ResetAnimation();
        part->m_NumMaterials = model->m_NumMaterials;
        // Clamps to the fixed per-material arrays; BuildVertices then drops the later materials'
        // triangles.
        if (part->m_NumMaterials > kRobotPartMaterials)
        {
            g_Console.Printf("CGameEngine::[LoadRobotParts: '%s' has %d materials; only the first %d are drawn]",
                             kMainMenuCityModelFile, model->m_NumMaterials, kRobotPartMaterials);
            part->m_NumMaterials = kRobotPartMaterials;
        }
        // Built once and copied into both the main buffer and the LOD buffer.
        const std::vector<RobotVertex> vertices = BuildVertices(*model, part);
        part->m_NumTriangles = static_cast<int32_t>(vertices.size() / 3);
        part->m_pVertexBuffer = FillBuffer(vertices, "Failed to create robot vertex buffer.",
                                           "Failed to lock robot vertex buffer.");
        part->m_pLODVertexBuffer = FillBuffer(vertices, "Failed to create robot LOD vertex buffer.",
                                              "Failed to lock robot LOD vertex buffer.");
        RegisterMaterialTextures(*model, part);
        g_Console.Printf("Loaded robot part '%s' with %d triangles, %d verts, %d materials, %d joints!",
                         kMainMenuCityModelFile, model->m_NumTriangles, model->m_NumVertices, model->m_NumMaterials,
                         model->m_NumJoints);
    }

    // Resets counts, ids and texture pointers without releasing anything; ReleaseRobotPartModel
    // releases first and then calls this.
    void ClearPartModel(RobotPartModel* part)
    {
        part->m_pTexture = nullptr;
        for (RobotPartMaterial& material : part->m_Materials)
        {
            material.m_pTextures[0] = material.m_pTextures[1] = nullptr;
            material.m_BankIds[0] = material.m_BankIds[1] = material.m_BankIds[2] = -1;
        }
        part->m_LODLevels[0] = part->m_LODLevels[1] = kRobotLODLevelsReleased;
        part->m_NumMaterials = part->m_NumTriangles = 0;
        for (int32_t m = 0; m < kRobotPartMaterials; ++m)
        {
            part->m_MaterialFirstTriangle[m] = part->m_MaterialTriangles[m] = 0;
            part->m_MaterialIsSky[m] = 0;
        }
    }
}

// The default table, which creates everything on g_pD3DDevice.
const RobotResourceServices kDeviceRobotResourceServices = { &DeviceVertexDeclaration, &DeviceTexture,
                                                             &DeviceVertexBuffer };
RobotResourceServices       g_RobotResourceServices = kDeviceRobotResourceServices;

CRobot::CRobot()
    : m_pBuffers(nullptr),
      m_Owner(-1),
      m_CameraDistance(0.0f),
      m_Health{0.0f, 0.0f},
      m_bRendered(0),
      m_matWorld(IdentityMatrix()),
      m_matRotation(IdentityMatrix()),
      m_matLightTexture(IdentityMatrix()),
      m_matCameraView(IdentityMatrix()),
      m_pShadowMap(nullptr),
      m_pShadowMapSurf(nullptr),
      m_Side(0),
      m_vSpawnVelocity(0.0f, 0.0f, 0.0f),
      m_vSpawnScale(1.0f, 1.0f, 1.0f),
      m_RespawnCounter(0),
      m_bActive(0),
      m_bVisible(0)
{
    for (RobotPartSlot& part : m_Parts)
    {
        // A part slot of -1 has no part model.
        part.m_PartModel = -1;
        part.m_SecondIndex = -1;
        part.m_Angle = 180.0f;
        part.m_vScale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
        part.m_Transform = IdentityMatrix();
    }
}

// Releases the shadow resources and then frees m_pBuffers.
CRobot::~CRobot()
{
    ReleaseBuffers();
    delete m_pBuffers;
    m_pBuffers = nullptr;
}

// Unassigns every part, zeroes the respawn counter and frees m_pBuffers; the shadow map and the
// matrices stay.
void CRobot::ReleaseParts()
{
    for (RobotPartSlot& part : m_Parts)
    {
        part.m_PartModel = -1;
        part.m_SecondIndex = -1;
    }
    m_RespawnCounter = 0;
    delete m_pBuffers;
    m_pBuffers = nullptr;
}

// Resets the four matrices and releases the shadow map, but leaves m_pBuffers and the parts alone.
void CRobot::ReleaseBuffers()
{
    m_matWorld = IdentityMatrix();
    m_matRotation = IdentityMatrix();
    m_matLightTexture = IdentityMatrix();
    m_matCameraView = IdentityMatrix();
    Release(m_pShadowMapSurf);
    Release(m_pShadowMap);
}

// Restores full health, sets the respawn counter to 1000 and drops m_pBuffers before choosing a
// spawn point at height 1528.5.
void CRobot::Reset(const D3DXVECTOR3& base0, const D3DXVECTOR3& base1)
{
    m_Health[0] = m_Health[1] = 100.0f;
    m_vSpawnVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_vSpawnScale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    m_RespawnCounter = 1000;
    delete m_pBuffers;
    m_pBuffers = nullptr;
    m_bActive = m_bVisible = 1;
    if (m_Side == 0)
    {
        // Side 0 spawns x in base0.x −135..+135 in steps of 30, and z in base0.z −110..+100 in
        // steps of 15.
        const float x = base0.x + 30.0f * (rand() % 10) - 135.0f;
        const float z = base0.z + 15.0f * (rand() % 15) - 110.0f;
        m_vPosition = D3DXVECTOR3(x, 1528.5f, z);
        return;
    }
    // Any other side spawns x in base1.x −195..+75, and z in base1.z −105..+105 in steps of 15.
    const float x = base1.x + 30.0f * (rand() % 10) - 195.0f;
    const float z = base1.z + 15.0f * (rand() % 15 - 7);
    m_vPosition = D3DXVECTOR3(x, 1528.5f, z);
}

// Showing the robots restarts both animation clocks at the current time; hiding them leaves the
// clocks alone.
void SetMenuRobotsShown(bool shown)
{
    g_MenuRobotsVisible = shown ? 1 : 0;
    if (!shown)
        return;
    const double now = GetTimerTime();
    g_MenuRobotAnimationStart[0] = g_MenuRobotAnimationStart[1] = now;
}

void InitRobots(CGameEngine* engine)
{
    // Without an engine, the global one is used.
    CGameEngine& owner = engine ? *engine : g_Engine;
    g_RobotPartsFailed = 0;
    Release(pRobotsEffect);
    owner.m_Package.LoadEffect(kRobotEffectFile, &pRobotsEffect);
    // LoadEffect can leave the effect null, so the constants are set only when it loaded.
    if (pRobotsEffect)
        SetLightConstants(pRobotsEffect);
    else
        g_Console.Printf("CGameEngine::[InitRobots ERROR: unable to load '%s'; no main-menu scene]", kRobotEffectFile);
    // Without a declaration, the effect is dropped too and no shadow map is made, so the scene has
    // nothing to draw with.
    try
    {
        CreateVertexDeclaration();
    }
    catch (const std::exception& error)
    {
        // Without the declaration nothing can be drawn: go on without robots.
        g_Console.Printf("CGameEngine::[InitRobots ERROR: %s The game goes on without the main-menu scene]",
                         error.what());
        Release(pRobotsEffect);
        return;
    }
    // A shadow-map failure is only logged and initialization still succeeds.
    CreateShadowMap();
}

void ReleaseRobots()
{
    // Releases the shared objects, every part model, and the shadow maps of the first-person robot
    // and each world robot.
    Release(pRobotsEffect);
    Release(g_pRobotVertexDeclaration);
    Release(g_pRobotShadowMapSurface);
    Release(g_pRobotShadowMap);
    for (RobotPartModel& part : g_RobotPartModels)
        ReleaseRobotPartModel(&part);
    FirstPersonGunRobot.ReleaseBuffers();
    for (CRobot& robot : g_GameWorld.m_Robots)
        robot.ReleaseBuffers();
}

void ReleaseRobotPartModel(RobotPartModel* part)
{
    if (!part)
        return;
    Release(part->m_pVertexBuffer);
    Release(part->m_pLODVertexBuffer);
    // With one model serving both levels, the equality check deletes it only once.
    if (part->m_pLODModel && part->m_pLODModel != part->m_pModel)
    {
        part->m_pLODModel->Destroy();
        delete part->m_pLODModel;
    }
    if (part->m_pModel)
    {
        part->m_pModel->Destroy();
        delete part->m_pModel;
    }
    part->m_pModel = part->m_pLODModel = nullptr;
    Release(part->m_pTexture);
    for (RobotPartMaterial& material : part->m_Materials)
    {
        Release(material.m_pTextures[0]);
        Release(material.m_pTextures[1]);
    }
    ClearPartModel(part);
}

bool LoadRobotParts(RobotPartModel* part)
{
    if (!part)
    {
        g_Console.Printf("CGameEngine::[LoadRobotParts ERROR: no part model]");
        return false;
    }
    // Clears whatever the part held, so loading again replaces it.
    ReleaseRobotPartModel(part);
    CGameEngine::ShowLoadingScreen("Loading robots...", &g_Engine, nullptr);
    try
    {
        LoadCityModel(part);
        return true;
    }
    catch (const std::exception& error)
    {
        g_Console.Printf("CGameEngine::[LoadRobotParts ERROR: '%s': %s The main-menu scene is not drawn until "
                         "the next device reset]", kMainMenuCityModelFile, error.what());
        // Frees whatever was built before the throw, leaving the part as cleared as after a
        // release.
        ReleaseRobotPartModel(part);
        g_RobotPartsFailed = 1;
        return false;
    }
}

void SetRobotPartTextures(RobotPartModel* part, int32_t material, ID3DXEffect* effect)
{
    static const char* const kNames[3] = { "colorMapTexture", "normalMapTexture", "specularMapTexture" };
    // A null part or effect, or a material outside the fixed array, binds nothing.
    if (!part || !effect || material < 0 || material >= kRobotPartMaterials)
        return;
    for (int map = 0; map < 3; ++map)
        effect->SetTexture(kNames[map],
                           g_Engine.m_TextureBank.GetTexture(part->m_Materials[material].m_BankIds[map], -1, false, 0));
}
