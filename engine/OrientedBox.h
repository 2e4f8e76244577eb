// engine/OrientedBox.h
//
// An oriented bounding box: the bounding volume every entity keeps, that
// triggers and traffic-light controllers carry and that the visibility
// portals are made of. It is a transform whose first three rows are the
// box's local x, y and z axes, as the owner's transform gives them, and whose
// fourth row is the box centre in world coordinates, plus the three half
// sizes along those axes (19 floats in all).
//
// A plain value, copied freely. The owner rebuilds it with Set whenever its
// transform or bounds change: given the owner's world transform and the
// corners of the model's local bounds, Set yields a box centred on the
// bounds' centre in world space. The overlap test of two boxes belongs to the
// entity code.
#pragma once

#include "platform/d3d9/D3D9Types.h"

struct OrientedBox
{
    OrientedBox() = default;
    OrientedBox(const D3DXMATRIX& transform, const D3DXVECTOR3& halfExtents);   // both copied unchanged

    void Init();   // identity transform, zero half extents

    // The corners are in the transform's local frame; the local centre
    // (max + min) / 2 is added to the transform's translation.
    void Set(const D3DXVECTOR3& maxCorner, const D3DXMATRIX& transform, const D3DXVECTOR3& minCorner);

    D3DXMATRIX  transform;
    D3DXVECTOR3 halfExtents;   // never negative when built by Set
};

void TranslateTransform(D3DXMATRIX* transform, const D3DXVECTOR3& offset);   // adds to the translation row
void GetTransformPosition(D3DXVECTOR3* out, const D3DXMATRIX& transform);    // the translation row
