/*
 * Shows developer overlays. RenderDebugTextureOverlays reads console variables, and for each one
 * that is set it asks g_GUIFrameServices for a renderer texture. It draws that texture as a sprite
 * through the engine at a fixed spot and scale, and later overlays cover earlier ones where they
 * meet. The virtual-texture atlases are stacked down the left edge with alpha writes switched off
 * while they draw.
 */
#include "ui/DebugTextureOverlays.h"

#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"

namespace
{
    void Overlay(CGameEngine& engine, int kind, float x, float y, float scale)
    {
        IDirect3DTexture9* texture = g_GUIFrameServices.m_pfnDebugTexture(kind);
        if (!texture)
            return;
        const D3DXVECTOR2 size(scale, scale);
        const D3DXVECTOR2 position(x, y);
        engine.DrawSprite(&size, texture, nullptr, nullptr, 0.0f, &position, 0xFFFFFFFF);
    }

    void VirtualTextureAtlases(CGameEngine& engine)
    {
        int across[2] = {}, down[2] = {};
        IDirect3DTexture9* atlas[2] = { g_GUIFrameServices.m_pfnVirtualTextureAtlas(0, &across[0], &down[0]),
                                        g_GUIFrameServices.m_pfnVirtualTextureAtlas(1, &across[1], &down[1]) };
        IDirect3DDevice9* device = engine.m_D3D.m_pDevice;
        if (!device)
            return;
        // Mask 7 writes red, green and blue only, so the atlases' alpha does not reach the target;
        // 15 restores all four channels.
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
        float y = 310.0f;
        for (int index = 0; index < 2; ++index)
        {
            if (!atlas[index] || across[index] <= 0 || down[index] <= 0)
                continue;
            // The scale shrinks as the tile count grows: 4 tiles across give 2048 / 4 * 0.25 =
            // 128.
            const float d = 2048.0f / static_cast<float>(across[index]) * 0.25f;
            const D3DXVECTOR2 size(d, d);
            const D3DXVECTOR2 position(10.0f, y);
            engine.DrawSprite(&size, atlas[index], nullptr, nullptr, 0.0f, &position, 0xFFFFFFFF);
            // The next atlas starts below this one: with a scale of 128 and 2 tiles down, 260
            // pixels lower.
            y += d * static_cast<float>(down[index]) + 4.0f;
        }
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    }
}

void RenderDebugTextureOverlays(CGameEngine& engine)
{
    const float W = static_cast<float>(GetCurrentDisplayMode().width);
    const float reflection = gv_debug_reflection_refraction;
    // The variable's value doubles as the overlay's scale, and the overlay is left out under
    // freelook.
    if (reflection > 0.0f && gv_freelook == 0.0f)
        Overlay(engine, GUI_DEBUG_WATER_REFLECTION, 0, 0, reflection);
    if (gv_dof >= 2.0f)
        Overlay(engine, GUI_DEBUG_POST_PROCESSING, 0, 0, 0.25f);
    if (gv_ssao >= 3.0f)
        Overlay(engine, GUI_DEBUG_SSAO_BLURRED, 0, 0, 1.0f);
    // At exactly 2 the raw and the blurred SSAO sit side by side at half scale, the second a
    // quarter of the screen width across; at 3 or more only the blurred one is drawn, at full
    // scale.
    if (gv_ssao == 2.0f)
    {
        Overlay(engine, GUI_DEBUG_SSAO, 0, 0, 0.5f);
        Overlay(engine, GUI_DEBUG_SSAO_BLURRED, W / 4.0f, 0, 0.5f);
    }
    if (gv_debug_lighting >= 3.0f)
        Overlay(engine, GUI_DEBUG_SHADOW_MAP_1, 0, 256, 0.2f);
    if (gv_debug_shadow_maps >= 1.0f)
    {
        Overlay(engine, GUI_DEBUG_SHADOW_MAP_1, 0, 15, 0.2f);
        Overlay(engine, GUI_DEBUG_SHADOW_MAP_2, 0, 409, 0.2f);
    }
    // The atlases are not drawn over the menu screen.
    if (gv_debug_virtual_texturing > 1.0f && !engine.m_GUI.menuScreen)
        VirtualTextureAtlases(engine);
    if (gv_render_debuglines == 4.0f)
    {
        Overlay(engine, GUI_DEBUG_ENGINE_TARGET_1, 10, 0, 0.5f);
        Overlay(engine, GUI_DEBUG_ENGINE_TARGET_2, 522, 0, 0.5f);
    }
}
