#include "engine/OrientedBox.h"

#include "platform/d3d9/D3DXMath.h"

OrientedBox::OrientedBox(const D3DXMATRIX& transform_, const D3DXVECTOR3& halfExtents_)
    : transform(transform_), halfExtents(halfExtents_)
{
}

void OrientedBox::Init()
{
    D3DXMatrixIdentity(&transform);
    halfExtents = D3DXVECTOR3();
}

// The local centre is added to the translation row per component, as it
// stands: it is not turned by the box's axes.
void OrientedBox::Set(const D3DXVECTOR3& maxCorner, const D3DXMATRIX& transform_, const D3DXVECTOR3& minCorner)
{
    transform = transform_;
    TranslateTransform(&transform, (maxCorner + minCorner) * 0.5f);
    halfExtents = (maxCorner - minCorner) * 0.5f;
}

void TranslateTransform(D3DXMATRIX* transform, const D3DXVECTOR3& offset)
{
    transform->m[3][0] += offset.x;
    transform->m[3][1] += offset.y;
    transform->m[3][2] += offset.z;
}

void GetTransformPosition(D3DXVECTOR3* out, const D3DXMATRIX& transform)
{
    *out = D3DXVECTOR3(transform.m[3][0], transform.m[3][1], transform.m[3][2]);
}
