/*
 * Draws the HUD of the boats and the airship. The sprite pass (show 0) draws a red full-screen
 * flash that fades over kCraftHitFlashMs after a hit. The text pass draws a shadowed respawn
 * countdown, centred horizontally and 200 pixels above the screen's centre, only while the craft
 * is dead and the scoreboard key is up.
 */
#include "entities/WatercraftHud.h"

#include "engine/D3DFont.h"
#include "engine/EngineTimer.h"
#include "engine/KeyBindings.h"
#include "entities/BaseEntity.h"
#include "entities/VehicleServices.h"

#include <algorithm>
#include <cstdio>

namespace
{
    const D3DCOLOR kBlack = 0xFF000000;
    const D3DCOLOR kWhite = 0xFFFFFFFF;
    const D3DCOLOR kRed   = 0x00FF0000;
    const float    kSpriteTexture = 110.0f;   // the sprite's side in pixels
    const int      kCountdownRise = 200;
}

std::string MakeCraftRespawnText(double sinceDeathMs)
{
    // The time since death is clamped to 0..kCraftRespawnMs, so the remaining time runs from 15000
    // down to 0. For example, 4200 ms since death shows 10.8 Seconds.
    const double remaining = kCraftRespawnMs - std::min(std::max(sinceDeathMs, 0.0), kCraftRespawnMs);
    char text[96];
    snprintf(text, sizeof(text), "DEAD! Waiting for respawn...( %0.1f Seconds )", remaining / 1000.0);
    return text;
}

float GetCraftHitFlashAlpha(double sinceHitMs)
{
    // The alpha falls linearly from 128 at the hit to 0 at kCraftHitFlashMs, so 150 ms gives 64.
    // Negative or late times are clamped into 0..128.
    const float alpha = static_cast<float>(1.0 - sinceHitMs / kCraftHitFlashMs) * 128.0f;
    return std::clamp(alpha, 0.0f, 128.0f);
}

void DrawCraftHitFlash(const CBaseEntity& craft, double now, int32_t width, int32_t height)
{
    const float alpha = GetCraftHitFlashAlpha(now - craft.m_LastHitTime);
    // The alpha goes into the colour's top byte, over the red value whose own alpha byte is 0.
    if (alpha > 0.0f)
        g_VehicleServices.m_pfnDrawSprite(static_cast<float>(width) / kSpriteTexture,
                                          static_cast<float>(height) / kSpriteTexture, 0.0f, 0.0f,
                                          kRed | (static_cast<uint32_t>(alpha) << 24));
}

void RenderCraftHUD(CBaseEntity& craft, uint8_t show)
{
    const double now = GetTimerTime();
    int32_t width = 0;
    int32_t height = 0;
    g_VehicleServices.m_pfnScreenSize(&width, &height);
    if (show == 0)
    {
        DrawCraftHitFlash(craft, now, width, height);
        return;
    }
    if (craft.m_State != kStateDead || IsActionKeyDown(KEY_ACTION_VIEW_SCOREBOARD))
        return;
    CD3DFont* font = g_VehicleServices.m_pfnHUDFont();
    if (font == nullptr)
        return;
    const std::string text = MakeCraftRespawnText(now - craft.m_KillTime);
    int w = 0;
    int h = 0;
    font->GetTextExtent(text.c_str(), &w, &h);
    const float x = static_cast<float>(width / 2 - w / 2);
    const float y = static_cast<float>(height / 2 - kCountdownRise);
    // The black text is drawn first and the white text one pixel right and down over it, which
    // gives the text a dark shadow.
    font->DrawText(x, y, kBlack, text.c_str());
    font->DrawText(x + 1.0f, y + 1.0f, kWhite, text.c_str());
}
