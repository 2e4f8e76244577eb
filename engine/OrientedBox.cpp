#include "engine/OrientedBox.h"

OrientedBox::OrientedBox(const D3DXMATRIX& transform, const D3DXVECTOR3& halfExtents)
{
    (void)transform;
    (void)halfExtents;
}

void OrientedBox::Init()
{
}

void OrientedBox::Set(const D3DXVECTOR3& maxCorner, const D3DXMATRIX& transform, const D3DXVECTOR3& minCorner)
{
    (void)maxCorner;
    (void)transform;
    (void)minCorner;
}

void TranslateTransform(D3DXMATRIX* transform, const D3DXVECTOR3& offset)
{
    (void)transform;
    (void)offset;
}

void GetTransformPosition(D3DXVECTOR3* out, const D3DXMATRIX& transform)
{
    (void)out;
    (void)transform;
}
