// The units' health bars, drawn into the GUI texture with the transforms the
// GUI captured this frame.
#include "ui/HealthBars.h"

#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "ui/GUI.h"
#include "ui/GUIFrame.h"

namespace
{
    const D3DCOLOR kBarBackground = 0xBE000000;
    const D3DCOLOR kBarHealth     = 0xFF00FF00;
    const float    kBarFullWidth  = 15.0f;
    const DWORD    kAlphaRefAfterBars = 136;

    // With the reference texture, width and height act as the bar's size in pixels, since they are
    // passed as the sprite's scale.
    void DrawBar(IDirect3DTexture9* texture, float x, float y, float width, float height, D3DCOLOR colour)
    {
        const D3DXVECTOR2 scale(width, height);
        const D3DXVECTOR2 position(x, y);
        g_Engine.DrawSprite(&scale, texture, nullptr, nullptr, 0.0f, &position, colour);
    }

    // Projects the unit's bar point; false when it lies behind the camera or
    // past the far plane.
    bool ProjectBarPoint(const HealthBarUnit& unit, D3DXVECTOR3* screen)
    {
        // The projected point is raised kHealthBarRaise above the unit's position, so the bar sits
        // over the unit rather than at its feet.
        const D3DXVECTOR3 raised(unit.position.x, unit.position.y + kHealthBarRaise, unit.position.z);
        D3DXVec3Project(screen, &raised, &g_GUIViewport, &g_GUIProjection, &g_GUIView, &g_GUIWorld);
        return screen->z >= g_GUIViewport.MinZ && screen->z <= g_GUIViewport.MaxZ;
    }
}

float HealthBarWidth(float healthPercent)
{
    float health = healthPercent;
    if (!(health > 0.0f))   // also a health that is not a number
        health = 0.0f;
    else if (health > 100.0f)
        health = 100.0f;
    // For example, 40 percent gives 0.4 × 15 = 6 pixels, and 150 percent is clamped to 100, giving
    // the full 15.
    return health / 100.0f * kBarFullWidth;
}

void CGUI::RenderHealthBars(bool skip)
{
    IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
    // The alpha reference is 0 while the bars draw and 136 afterwards; without a device neither
    // state is set, but the loop still runs.
    if (device)
        device->SetRenderState(D3DRS_ALPHAREF, 0);
    // The line list is emptied on every call, even when skip is true or no unit service is set.
    lineVertexCount = 0;
    // Either skip or a missing m_pfnGetUnit ends the loop before the first record, yet the render
    // states are still set around it.
    for (int index = 0; !skip && g_HealthBarServices.m_pfnGetUnit && index < kHealthBarUnitRecords; ++index)
    {
        HealthBarUnit unit = {};
        D3DXVECTOR3 screen;
        if (!g_HealthBarServices.m_pfnGetUnit(index, &unit) || !unit.active || unit.kind == kHealthBarHiddenKind ||
            !ProjectBarPoint(unit, &screen))
            continue;
        // The screen point is stored for every projected unit before the visibility, bar-switch
        // and window tests, so even units that show no bar get a fresh point.
        if (g_HealthBarServices.m_pfnStoreScreenPoint)
            g_HealthBarServices.m_pfnStoreScreenPoint(index, screen.x, screen.y);
        if (unit.visibility < kHealthBarMinVisibility || unit.showHealthBar != 1 || !IsPointOutsideWindows(screen.x, screen.y))
            continue;
        // The background spans x-8..x+9 and y-16..y-13. The green row starts one pixel in at x-7,
        // y-15, so a full 15-pixel bar leaves a one-pixel black border on each side.
        DrawBar(g_pReferenceTexture, screen.x - 8.0f, screen.y - 16.0f, 17.0f, 3.0f, kBarBackground);
        DrawBar(g_pReferenceTexture, screen.x - 7.0f, screen.y - 15.0f, HealthBarWidth(unit.healthPercent), 1.0f,
                kBarHealth);
    }
    if (device)
        device->SetRenderState(D3DRS_ALPHAREF, kAlphaRefAfterBars);
}
