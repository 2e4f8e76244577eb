#include "models/VX_Model.h"

#include "engine/CallJournal.h"

ModelJoint::ModelJoint()
    : m_LocalRotation{}, m_LocalTranslation{}, m_NumRotationKeyframes(0),
      m_NumTranslationKeyframes(0), m_pTranslationKeyframes(nullptr),
      m_pRotationKeyframes(nullptr), m_CurrentTranslationKeyframe(0),
      m_CurrentRotationKeyframe(0), m_Parent(-1), m_Name{}, m_Offset{}
{
    for (int i = 0; i < 4; ++i)
    {
        m_Absolute.m[i][i] = 1.0f;
        m_Relative.m[i][i] = 1.0f;
        m_Final.m[i][i] = 1.0f;
    }
}

void CModel::Init()
{
    RecordCall("CModel::Init");
}

bool CModel::LoadMS3DFile(const char* /*path*/)
{
    RecordCall("CModel::LoadMS3DFile");
    return false;
}

void CModel::SetupJoints()
{
}

void CModel::ResetAnimation()
{
}

void CModel::AdvanceAnimation()
{
    RecordCall("CModel::AdvanceAnimation");
}

void CModel::Destroy()
{
    RecordCall("CModel::Destroy");
}

int32_t CModel::GetJointIndexByName(const char* /*name*/)
{
    return 0;
}

void CModel::DumpJoints()
{
}

void AddToRenderGroup(int32_t /*renderGroup*/, CModel* /*pModel*/, float /*x*/, float /*y*/,
                      float /*z*/, float /*scaleX*/, float /*scaleY*/, float /*scaleZ*/,
                      int32_t /*group*/, const D3DXMATRIX& /*matrix*/, const D3DXCOLOR& /*colour*/)
{
}

void SetMatrixRotationXYZ(D3DXMATRIX* /*pMatrix*/, float /*x*/, float /*y*/, float /*z*/)
{
}
