#include "models/D3DSkinnedMesh.h"

CD3DSkinnedMesh* pEntityModels[kMaxEntityModels][kEntityModelLods];
ID3DXEffect*     pEntityEffect;
ID3DXEffect*     pRobotsEffect;
double           g_TotalModelLoadTime;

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
    m_DefaultMaterial.m_Diffuse = D3DXCOLOR(0.8f, 0.8f, 0.8f, 1.8f);
    m_DefaultMaterial.m_Ambient = D3DXCOLOR(0.2f, 0.2f, 0.2f, 1.0f);
    m_DefaultMaterial.m_Specular = D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
    m_DefaultMaterial.m_Emissive = D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
    m_DefaultMaterial.m_Power = 0.0f;
    m_DefaultMaterial.m_pTexture = nullptr;
    m_DefaultMaterial.m_SphereMap = 0;
    m_DefaultMaterial.m_Transparency = 1.0f;

    for (auto& row : m_TextureIds)
        for (int32_t& id : row)
            id = -1;
}

CD3DSkinnedMesh::~CD3DSkinnedMesh()
{
}

// Building and releasing.

HRESULT CD3DSkinnedMesh::CreateFromMS3DXFile(CMS3DXModel* /*pModel*/,
                                             IDirect3DDevice9* /*pDevice*/,
                                             int32_t /*textureLevel*/,
                                             uint8_t /*useMeshMender*/,
                                             uint8_t /*smoothNormals*/)
{
    return S_OK;
}

HRESULT CD3DSkinnedMesh::Release()
{
    return S_OK;
}

HRESULT CD3DSkinnedMesh::UploadVertices()
{
    return S_OK;
}

void CD3DSkinnedMesh::ComputeBoundingSphere(D3DXVECTOR3* /*pCentre*/, float* /*pRadius*/)
{
}

// Queries.

float CD3DSkinnedMesh::GetTotalFrames()
{
    return 0.0f;
}

float CD3DSkinnedMesh::GetAnimationFPS()
{
    return 0.0f;
}

int32_t CD3DSkinnedMesh::GetNumSubsets()
{
    return 0;
}

int32_t CD3DSkinnedMesh::GetTriangleMaterial(int32_t /*vertexIndex*/, uint8_t* /*pGlass*/)
{
    return -1;
}

float CD3DSkinnedMesh::GetMaxVertexHeight()
{
    return 0.0f;
}

void CD3DSkinnedMesh::SetAllJointMatrices(D3DXMATRIX /*matrix*/)
{
}

void CD3DSkinnedMesh::BindVertexBuffer()
{
}

void CD3DSkinnedMesh::GetSourceVertex(int32_t /*index*/, SkinnedVertex** /*ppVertex*/)
{
}

D3DXMATRIX MakeJointMatrix(float /*x*/, float /*y*/, float /*z*/, float /*px*/, float /*py*/,
                           float /*pz*/)
{
    return D3DXMATRIX();
}

// Skeleton.

void CD3DSkinnedMesh::ClassifyJoints()
{
}

void CD3DSkinnedMesh::AnimateJoints(float /*time*/, uint8_t /*vehiclePhysics*/,
                                    uint8_t /*humanAim*/, float /*turretYaw*/,
                                    float /*barrelPitch*/, float /*wheelSpin*/,
                                    float /*headPitch*/, float /*controlValue*/,
                                    int32_t /*ownerSlot*/, D3DXMATRIX /*world*/)
{
}

void CD3DSkinnedMesh::BlendAnimations(CD3DSkinnedMesh* /*pUpper*/, int32_t /*characterSet*/,
                                      CD3DSkinnedMesh* /*pBody*/, CD3DSkinnedMesh* /*pLower*/,
                                      CD3DSkinnedMesh* /*pUpperPrevious*/, float /*upperFactor*/,
                                      CD3DSkinnedMesh* /*pLowerPrevious*/, float /*lowerFactor*/,
                                      int32_t /*splitJoint*/)
{
}

D3DXMATRIX BlendJointMatrices(float /*f*/, const D3DXMATRIX& /*m1*/, const D3DXMATRIX& /*m2*/)
{
    return D3DXMATRIX();
}

// Drawing.

void CD3DSkinnedMesh::DrawSubset(int32_t /*subset*/, uint8_t /*wholeMesh*/)
{
}

HRESULT CD3DSkinnedMesh::DrawGlass(int32_t /*subset*/, bool /*lowOnly*/, int32_t /*ownerSlot*/)
{
    return S_OK;
}

HRESULT CD3DSkinnedMesh::DrawHuman(uint8_t /*perSubset*/, int32_t /*textureFlag*/,
                                   int32_t /*ownerSlot*/)
{
    return S_OK;
}

HRESULT CD3DSkinnedMesh::DrawWeapon(int32_t /*textureFlag*/, int32_t /*ownerSlot*/,
                                    int32_t /*weaponModel*/, float /*reflectionBrightness*/,
                                    const D3DXMATRIX* /*pAttach*/)
{
    return S_OK;
}

HRESULT CD3DSkinnedMesh::Draw(uint8_t /*streamingOnly*/, uint8_t /*noTextures*/,
                              uint8_t /*perSubset*/, int32_t /*lowOnly*/, int32_t /*ownerSlot*/,
                              uint8_t /*interiorMode*/, uint8_t /*glass*/)
{
    return S_OK;
}

HRESULT CD3DSkinnedMesh::GenSelfShadowMap(ID3DXEffect* /*pEffect*/,
                                          const D3DXVECTOR3& /*target*/,
                                          const D3DXVECTOR3& /*direction*/, float /*scale*/,
                                          float /*size*/, int32_t /*ownerSlot*/)
{
    return S_OK;
}

HRESULT CD3DSkinnedMesh::DrawMeshBasic(int32_t /*subset*/)
{
    return S_OK;
}

void CD3DSkinnedMesh::SetSubsetMaterialFixedFunction(int32_t /*subset*/)
{
}
