// tests/support/EyeCamera.h
//
// The engine's camera put at an eye looking at a point, with the 60-degree
// square projection (near 1, far 5,000) the GL drawing tests read their
// pictures through.
#pragma once

#include "engine/GameEngine.h"

inline void LookFromEyeAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& at)
{
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&g_matView, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&g_matProjection, 3.14159265f / 3.0f, 1.0f, 1.0f, 5000.0f);
    g_Engine.m_vViewPosition = -eye;
}
