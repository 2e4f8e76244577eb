#include "world/Robot.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"

#include "engine/CallJournal.h"

IDirect3DVertexDeclaration9* g_pRobotVertexDeclaration;
uint8_t                      g_MainMenuVisualization;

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
      m_pShadowMapSurf(nullptr)
{
    for (RobotPartSlot& part : m_Parts)
    {
        part.m_PartModel = -1;
        part.m_SecondIndex = -1;
        part.m_Angle = 180.0f;
        part.m_vScale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
        part.m_Transform = IdentityMatrix();
    }
}

CRobot::~CRobot()
{
    ReleaseBuffers();
    delete m_pBuffers;
    m_pBuffers = nullptr;
}

void CRobot::ReleaseParts()
{
    for (RobotPartSlot& part : m_Parts)
    {
        part.m_PartModel = -1;
        part.m_SecondIndex = -1;
    }
    delete m_pBuffers;
    m_pBuffers = nullptr;
}

void CRobot::ReleaseBuffers()
{
    m_matWorld = IdentityMatrix();
    m_matRotation = IdentityMatrix();
    m_matLightTexture = IdentityMatrix();
    m_matCameraView = IdentityMatrix();
    if (m_pShadowMapSurf)
        m_pShadowMapSurf->Release();
    m_pShadowMapSurf = nullptr;
    if (m_pShadowMap)
        m_pShadowMap->Release();
    m_pShadowMap = nullptr;
}

void InitRobots(CGameEngine* /*engine*/)
{
    RecordCall("InitRobots");
}

void ReleaseRobots()
{
    RecordCall("ReleaseRobots");
}

void LoadRobotParts(RobotPartModel* /*part*/)
{
    RecordCall("LoadRobotParts");
}

void SetRobotPartTextures(RobotPartModel* /*part*/, int32_t /*material*/, ID3DXEffect* /*effect*/)
{
    RecordCall("SetRobotPartTextures");
}
