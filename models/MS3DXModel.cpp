#include "models/MS3DXModel.h"

CMS3DXModel::CMS3DXModel()
{
}

CMS3DXModel::~CMS3DXModel()
{
}

bool CMS3DXModel::LoadFile(const char* /*path*/)
{
    return false;
}

void CMS3DXModel::Clear()
{
}

int32_t CMS3DXModel::GetNumGroups()
{
    return 0;
}

int32_t CMS3DXModel::GetNumMaterials()
{
    return 0;
}

int32_t CMS3DXModel::GetNumTriangles()
{
    return 0;
}

int32_t CMS3DXModel::GetNumVertices()
{
    return 0;
}

int32_t CMS3DXModel::GetNumJoints()
{
    return 0;
}

void CMS3DXModel::GetVertex(int32_t /*index*/, MS3DXVertex** /*ppVertex*/)
{
}

void CMS3DXModel::GetTriangle(int32_t /*index*/, MS3DXTriangle** /*ppTriangle*/)
{
}

void CMS3DXModel::GetGroup(int32_t /*index*/, MS3DXGroup** /*ppGroup*/)
{
}

void CMS3DXModel::GetMaterial(int32_t /*index*/, MS3DXMaterial** /*ppMaterial*/)
{
}

void CMS3DXModel::GetJoint(int32_t /*index*/, MS3DXJoint** /*ppJoint*/)
{
}

float CMS3DXModel::GetAnimationFPS()
{
    return 0.0f;
}

float CMS3DXModel::GetCurrentTime()
{
    return 0.0f;
}

int32_t CMS3DXModel::GetTotalFrames()
{
    return 0;
}

int32_t CMS3DXModel::FindJoint(const char* /*name*/)
{
    return -1;
}
