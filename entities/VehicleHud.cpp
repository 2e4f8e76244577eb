/*
 * Builds the texts of the controlled vehicle's HUD and draws it in two passes picked by show. A
 * nonzero show draws the shadowed text block, the objectives panel, the label of the entity under
 * the cursor while the turret aims, the respawn screen and the optional physics debug text. A zero
 * show draws the dark panel, the objectives panel, the respawn screen, and the red hit and white
 * blinding full-screen flashes. The damage warning is tried on every call, whatever the pass; the
 * one shared time stamp keeps it from repeating.
 */
#include "entities/VehicleHud.h"

#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "entities/TreadedVehicleEntity.h"
#include "entities/VehicleServices.h"
#include "physics/Havok.h"

#include <algorithm>
#include <cstdio>

// Starts far in the past, so the first low-health check is never held back by the 2000 ms gap.
double g_LastDamageWarningTime = -1.0e9;
bool   g_bAimingTurret = false;

namespace
{
    const D3DCOLOR kBlack = 0xFF000000;
    const D3DCOLOR kHudWhite = 0xC8FFFFFF;    // alpha 200
    const D3DCOLOR kPanel = 0xB9191919;       // alpha 185, grey 25
    const D3DCOLOR kGreen = 0xFF00FF00;
    const D3DCOLOR kRed = 0xFFFF0000;
    const D3DCOLOR kWhite = 0xFFFFFFFF;
    const float    kPanelTexture = 110.0f;    // the panel sprite's side in pixels
    const int      kLabelRise = 60;

    // Health over the default health; 0 when the default is zero or less, which then counts as low
    // enough for the warning.
    float HealthFraction(CTreadedVehicleEntity& vehicle)
    {
        const int32_t full = vehicle.GetDefaultHealth();
        return full > 0 ? static_cast<float>(vehicle.m_Health) / static_cast<float>(full) : 0.0f;
    }

    // Clamps alpha to 0..255, truncates it and swaps it into the top byte: 64.7 gives 0x40 over
    // the colour's RGB.
    D3DCOLOR Alpha(D3DCOLOR colour, float alpha)
    {
        const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 255.0f));
        return (colour & 0x00FFFFFF) | (a << 24);
    }

    // Scales the 110-pixel sprite up to the whole screen, drawn from the top-left corner.
    void DrawFullScreen(D3DCOLOR colour)
    {
        int32_t width = 0;
        int32_t height = 0;
        g_VehicleServices.m_pfnScreenSize(&width, &height);
        g_VehicleServices.m_pfnDrawSprite(static_cast<float>(width) / kPanelTexture,
                                          static_cast<float>(height) / kPanelTexture, 0.0f, 0.0f, colour);
    }

    // Names the target by its type's description when the type indexes the table, otherwise by its
    // own name. Neutral team 255 is white, the viewer's team green, any other red. The label is
    // centred across the screen, 60 pixels above the middle, with a black copy one pixel
    // down-right as a shadow.
    void DrawTargetLabel(CTreadedVehicleEntity& vehicle, CD3DFont* font, int32_t width, int32_t height)
    {
        const int32_t slot = g_VehicleServices.m_pfnPickEntityUnderCursor();
        if (slot < 0 || slot >= kMaxEntities || g_pEntities[slot] == nullptr)
            return;
        CBaseEntity* target = g_pEntities[slot];
        const int32_t type = target->m_Type;
        const char* name = type >= 0 && type < static_cast<int32_t>(g_EntityDescriptions.size())
                               ? g_EntityDescriptions[type].Description.c_str()
                               : target->m_Name;
        const std::string label = MakeTargetLabel(name, target->m_Health, vehicle.m_Team, target->m_Team);
        const D3DCOLOR colour = target->m_Team == 255 ? kWhite : target->m_Team == vehicle.m_Team ? kGreen : kRed;
        int w = 0;
        int h = 0;
        font->GetTextExtent(label.c_str(), &w, &h);
        const float x = static_cast<float>(width / 2 - w / 2);
        const float y = static_cast<float>(height / 2 - kLabelRise);
        font->DrawText(x + 1.0f, y + 1.0f, kBlack, label.c_str());
        font->DrawText(x, y, colour, label.c_str());
    }
}

// Gears count from 0 in the vehicle, so gear 0.0 prints "1" and 2.7 truncates to "3".
std::string GetVehicleGearText(bool reverse, float gear)
{
    if (reverse)
        return "Reverse";
    char text[16];
    snprintf(text, sizeof(text), "%d", static_cast<int>(gear) + 1);
    return text;
}

const char* GetVehicleWeaponText(int32_t type)
{
    if (type == VEHICLE_TYPE_TANK)
        return "120mm Cannon";
    if (type == VEHICLE_TYPE_HUMMER)
        return ".50 Cal Machine Gun";
    return "NONE";
}

// Any verbosity of 1 or more gives the fixed placeholder line; below that the five-line block,
// with health as a percentage (150 of 200 prints 75%) and the speed and RPM truncated.
std::string MakeVehicleHudText(CTreadedVehicleEntity& vehicle, float verbosity)
{
    if (verbosity >= 1.0f)
        return "Detailed vehicle stat output here!";
    char text[256];
    snprintf(text, sizeof(text), "Health: %d [ %0.0f%% ]\nSpeed: %d MPH\nRPM: %d\nCurrent Gear: %s\nWeapon: %s",
             vehicle.m_Health, HealthFraction(vehicle) * 100.0f, static_cast<int>(vehicle.m_VehicleSpeed),
             static_cast<int>(vehicle.m_EngineRPM),
             GetVehicleGearText(vehicle.m_bReverseGear != 0, vehicle.m_Gear).c_str(),
             GetVehicleWeaponText(vehicle.m_Type));
    return text;
}

// A neutral target (team 255) gets no prefix: "Tank ( 40 HP )" against "ENEMY Tank ( 40 HP )".
std::string MakeTargetLabel(const char* name, int32_t health, uint8_t viewerTeam, uint8_t targetTeam)
{
    char text[192];
    if (targetTeam == 255)
        snprintf(text, sizeof(text), "%s ( %d HP )", name, health);
    else if (targetTeam == viewerTeam)
        snprintf(text, sizeof(text), "FRIENDLY %s ( %d HP )", name, health);
    else
        snprintf(text, sizeof(text), "ENEMY %s ( %d HP )", name, health);
    return text;
}

bool SoundDamageWarning(CTreadedVehicleEntity& vehicle, double now)
{
    // Silent above a fifth of full health, when dead, or while no more than 2000 ms have passed
    // since the last warning from any vehicle.
    if (HealthFraction(vehicle) > kDamageWarningFraction || vehicle.m_State == kStateDead ||
        now - g_LastDamageWarningTime <= kDamageWarningMs)
        return false;
    g_LastDamageWarningTime = now;
    g_VehicleServices.m_pfnPlayCue("VehicleDamageWarningBeep1");
    return true;
}

void RenderVehicleHUD(CTreadedVehicleEntity& vehicle, uint8_t show)
{
    const double now = GetTimerTime();
    SoundDamageWarning(vehicle, now);
    const std::string text = MakeVehicleHudText(vehicle, gv_gui_verbosity);
    CD3DFont* font = g_VehicleServices.m_pfnHUDFont();
    int textWidth = 0;
    int textHeight = 0;
    if (font != nullptr)
        font->GetTextExtent(text.c_str(), &textWidth, &textHeight);
    g_VehicleServices.m_pfnUpdateHelpPopups(show);
    int32_t width = 0;
    int32_t height = 0;
    g_VehicleServices.m_pfnScreenSize(&width, &height);
    const bool alive = vehicle.m_State != kStateDead;
    // Bottom-left placement: a 768-pixel screen and 75-pixel text put the block's top at 669.
    const float textY = static_cast<float>(height + 1 - (textHeight + 25));
    if (show)
    {
        if (alive && gv_gui_verbosity >= 0.0f && font != nullptr)
        {
            font->DrawText(4.0f, textY, kBlack, text.c_str());
            font->DrawText(3.0f, textY - 1.0f, kHudWhite, text.c_str());
        }
        g_VehicleServices.m_pfnRenderObjectivesHUD(show);
        if (g_bAimingTurret && font != nullptr)
            DrawTargetLabel(vehicle, font, width, height);
        g_VehicleServices.m_pfnRenderRespawnScreen(show);
        if (gv_debug_vehicles > 0.0f && vehicle.m_pVehicle != nullptr)
            CHavok::ShowVehicleDebugText(vehicle.m_pVehicle, &g_Engine);
        return;
    }
    // A negative verbosity hides both the text and its panel; a dead vehicle shows neither.
    if (alive && gv_gui_verbosity >= 0.0f)
        g_VehicleServices.m_pfnDrawSprite((textWidth + 4.0f) / kPanelTexture, textHeight + 4.0f, 2.0f,
                                          textY - 2.0f, kPanel);
    g_VehicleServices.m_pfnRenderObjectivesHUD(show);
    g_VehicleServices.m_pfnRenderRespawnScreen(show);
    // Alpha 128 at the hit, falling linearly to 0 at 300 ms; 150 ms after the hit it is 64. Past
    // 300 ms the value is negative and nothing is drawn.
    const float hit = std::min(static_cast<float>(1.0 - (now - vehicle.m_LastHitTime) / kHitFlashMs) * 128.0f, 128.0f);
    if (hit > 0.0f)
        DrawFullScreen(Alpha(kRed, hit));
    const double blinded = g_VehicleServices.m_pfnLastBlindingTime();
    // The ramp starts at 500 but is capped at 220, so the flash holds full strength until about
    // 1680 ms, then fades to nothing at 3000 ms.
    const float white = std::min(static_cast<float>(1.0 - (now - blinded) / kBlindingFlashMs) * 500.0f, 220.0f);
    if (white > 0.0f)
        DrawFullScreen(Alpha(kWhite, white));
}
