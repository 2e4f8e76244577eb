#include "models/MS3DAnimatedModel.h"


CMS3DAnimatedModel::CMS3DAnimatedModel()
{
    Clear();
}

CMS3DAnimatedModel::~CMS3DAnimatedModel()
{
}

void CMS3DAnimatedModel::Clear()
{
}

bool CMS3DAnimatedModel::LoadFile(const char* /*path*/)
{
    return false;
}

void CMS3DAnimatedModel::EvaluateFrame(int32_t /*joint*/, float /*time*/)
{
}

D3DXVECTOR3 CMS3DAnimatedModel::TransformVertex(const Vertex* /*pVertex*/)
{
    return D3DXVECTOR3();
}

D3DXVECTOR3 CMS3DAnimatedModel::TransformNormal(const Vertex* /*pVertex*/,
                                                const D3DXVECTOR3& /*normal*/)
{
    return D3DXVECTOR3();
}

void ReleaseAnimatedHumanResources(int32_t /*slot*/)
{
}

void UpdateInstancedAnimationBuffer(int32_t /*slot*/, int32_t /*set*/, float /*frameTime*/)
{
}

void RenderInstancedAnimatedHumans(int32_t /*slot*/, int32_t /*set*/, bool /*shadowPass*/)
{
}

void RenderAnimatedHumans(bool /*shadowPass*/)
{
}

void FireHumanLaserShot(const D3DXVECTOR3& /*position*/)
{
}
