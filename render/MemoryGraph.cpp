/*
 * Draws the memory plot and the graph panel's background. Each line and point of the plot is a
 * sprite of the default texture's first texel, scaled to the wanted size and tinted.
 * MemoryGraphPoint maps a sample's age and size to a pixel, and DrawMemoryGraph places the
 * engine's history between two lines. DrawGraphPanel clears a rectangle through a temporary
 * viewport instead of drawing a sprite.
 */
#include "render/MemoryGraph.h"

#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "models/TextureBank.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <algorithm>

namespace
{
    const D3DCOLOR kLineColour = 0xc8ffffff;
    const D3DCOLOR kPointColour = 0xffffff00;
    const D3DCOLOR kPanelColour = 0xff282828;
    const float    kPanelLeft = 261.0f, kPanelTop = 27.0f;
    const uint32_t kPanelWidth = 180, kPanelHeight = 430;

    // A rectangle of the default texture's colour, stretched from one texel.
    void DrawRectangle(float x, float y, float width, float height, D3DCOLOR colour)
    {
        const D3DXVECTOR2 scale(width, height);
        const D3DXVECTOR2 position(x, y);
        const RECT texel = { 0, 0, 1, 1 };
        g_Engine.DrawSprite(&scale, g_Engine.m_TextureBank.m_pDefaultTexture, &texel, nullptr, 0.0f, &position,
                            colour);
    }
}

D3DXVECTOR2 MemoryGraphPoint(int age, double gigabytes, float x, float y)
{
    // Age 0, the newest sample, lands in the rightmost column 499 and age 499 in column 0.
    const float column = static_cast<float>(kMemoryGraphWidth - 1 - age);
    // The rise is not clamped: 3 GB gives 400 pixels, plotting 200 above the top of the graph.
    const float rise = static_cast<float>(gigabytes / kMemoryGraphFullGB) * kMemoryGraphHeight;
    return D3DXVECTOR2(x + column, y + kMemoryGraphHeight - rise);
}

void DrawMemoryGraph(float x, float y)
{
    if (!g_pD3DDevice)
        return;
    // The top line sits 2 pixels above the plot; the bottom line below sits 2 pixels under its
    // base.
    DrawRectangle(x, y - 2.0f, static_cast<float>(kMemoryGraphWidth), 1.0f, kLineColour);
    // Points are drawn from the oldest sample to the newest.
    for (int age = CGameEngine::kMemoryHistory - 1; age >= 0; --age)
    {
        const D3DXVECTOR2 p = MemoryGraphPoint(age, g_Engine.m_MemoryHistory[age], x, y);
        DrawRectangle(p.x, p.y, 1.0f, 1.0f, kPointColour);
    }
    DrawRectangle(x, y + kMemoryGraphHeight + 2.0f, static_cast<float>(kMemoryGraphWidth), 1.0f, kLineColour);
}

void DrawGraphPanel(bool hidden, float x, float y)
{
    IDirect3DDevice9* device = g_pD3DDevice;
    if (hidden || !device)
        return;
    D3DVIEWPORT9 saved = {};
    device->GetViewport(&saved);
    D3DVIEWPORT9 panel = saved;
    // The viewport's origin is unsigned, so negative positions clamp to 0.
    panel.X = static_cast<uint32_t>(std::max(0.0f, x + kPanelLeft));
    panel.Y = static_cast<uint32_t>(std::max(0.0f, y + kPanelTop));
    panel.Width = kPanelWidth;
    panel.Height = kPanelHeight;
    device->SetViewport(&panel);
    // Clear without rectangles fills only the current viewport, so just the 180 x 430 panel turns
    // dark before the saved viewport returns.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kPanelColour, 1.0f, 0);
    device->SetViewport(&saved);
}
