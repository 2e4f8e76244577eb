// The soldier's HUD: its texts, then the sprite and text passes.
#include "entities/SoldierHud.h"

#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/KeyBindings.h"
#include "engine/Oculus.h"
#include "engine/SurfaceMaterials.h"
#include "engine/TextHelpers.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDamage.h"
#include "entities/EntityHud.h"
#include "entities/PlayerView.h"
#include "render/Camera.h"
#include "render/HDRFrameHooks.h"
#include "world/WeaponDefinition.h"

#include <algorithm>
#include <cstdio>

namespace
{
    // Weapon-table rows that pick the short status layout: the empty hand and row 0 show no
    // ammunition, the torch row shows a battery, and other rows show clip and reserve.
    const int32_t kEmptyHandRow = 10;
    const int32_t kNoWeaponRow = 0;
    const int32_t kTorchRow = 4;          // shows a battery instead of ammunition
    // The red hit flash fades linearly to nothing over this many milliseconds.
    const double  kHitFlashMs = 300.0;
    // Extra lift of the status text above the bottom edge while VR is active. kStatusMargin is the
    // gap to the bottom edge and also pads the backdrop panel.
    const float   kHeadsetLift = 175.0f;
    const float   kStatusMargin = 25.0f;

    // Clamps the slot into 0..kInventorySlots−1, so a bad slot index still reads a valid inventory
    // entry.
    int CurrentSlot(CBaseEntity* e) { return std::clamp<int>(e->m_CurrentSlot, 0, kInventorySlots - 1); }

    // Null for a weapon id outside the table; callers then show an empty item name and treat the
    // weapon as using no ammunition.
    const WeaponDefinition* RowOf(int32_t row)
    {
        return row >= 0 && row < kMaxWeapons ? &g_WeaponTable[row] : nullptr;
    }

    bool Alive(CBaseEntity* e) { return e->m_State != kStateDead; }
}

const char* GetControllerStateName(int32_t state)
{
    static const char* const kNames[] = { "ON GROUND", "JUMPING", "IN AIR", "CLIMBING", "FLYING", "SWIMMING" };
    // An index outside 0..5 reads "UNKNOWN".
    return state >= 0 && state < 6 ? kNames[state] : "UNKNOWN";
}

std::string BuildSoldierStatusText(CBaseEntity* e, float verbosity)
{
    // A null entity, a negative verbosity or a dead soldier gives the empty string, which both HUD
    // passes treat as nothing to draw.
    if (!e || verbosity < 0.0f || !Alive(e))
        return "";
    const InventorySlot& slot = e->m_Inventory[CurrentSlot(e)];
    const WeaponDefinition* row = RowOf(slot.m_Weapon);
    const char* item = row ? row->m_Name : "";
    const char* cash = FormatCurrency(e->m_Cash);
    char text[512];
    // A verbosity of 1 or more gives the debug layout (suit power 0.5 prints as 50%, with
    // velocity, controller state and ground material). Below 1, the layout depends on the held
    // weapon row.
    if (verbosity >= 1.0f)
    {
        const D3DXVECTOR3& v = e->m_CharacterState.m_vLinearVelocity;
        snprintf(text, sizeof(text),
                 "Health: %d\nSuit Power: %d%%\nItem: %s\nAmmo: %d / %d\nCash: %s\nController State: %s\n"
                 "Linear Velocity: (%0.2f, %0.2f, %0.2f)\nMaterial: %s",
                 e->m_Health, static_cast<int>(e->m_SuitPower * 100.0f), item, slot.m_Clip, slot.m_Reserve, cash,
                 GetControllerStateName(e->m_CharacterState.m_ControllerState), v.x, v.y, v.z,
                 GetSurfaceMaterialName(static_cast<unsigned>(e->m_Material)));
    }
    else if (slot.m_Weapon == kEmptyHandRow || slot.m_Weapon == kNoWeaponRow)
        snprintf(text, sizeof(text), "Health: %d\nItem: %s\nCash: %s", e->m_Health, item, cash);
    else if (slot.m_Weapon == kTorchRow)
        snprintf(text, sizeof(text), "Health: %d\nItem: %s (%d%% Battery)\nCash: %s", e->m_Health, item, 100, cash);
    else
        snprintf(text, sizeof(text), "Health: %d\nItem: %s (%d / %d)\nCash: %s", e->m_Health, item, slot.m_Clip,
                 slot.m_Reserve, cash);
    // snprintf truncates at 512 bytes, so a long item or cash string shortens the text instead of
    // overrunning the buffer.
    return text;
}

std::string BuildReloadPrompt(int32_t reserve, const char* keyName)
{
    if (reserve <= 0)
        return "OUT OF AMMO!";
    char text[128];
    snprintf(text, sizeof(text), "Press '%s' key to reload!", keyName);
    return text;
}

int32_t HitFlashAlpha(double nowMs, double hitMs)
{
    // Example: 150 ms after the hit gives (1 − 0.5) × 128 = 64. A hit stamped after now is clamped
    // to 128, and 300 ms or more gives 0.
    const double a = (1.0 - (nowMs - hitMs) / kHitFlashMs) * 128.0;
    return static_cast<int32_t>(std::clamp(a, 0.0, 128.0));
}

bool ReloadPromptShown(CBaseEntity* e, bool scoreboardShown)
{
    const InventorySlot& slot = e->m_Inventory[CurrentSlot(e)];
    const WeaponDefinition* row = RowOf(slot.m_Weapon);
    // Needs all of the following: a live soldier who is not reloading, an empty clip, a table
    // weapon that uses ammunition other than the empty hand, no seat (seat −1) and the scoreboard
    // hidden.
    return Alive(e) && !e->m_bReloading && slot.m_Clip <= 0 && row && row->m_UsesAmmo &&
           slot.m_Weapon != kEmptyHandRow && e->m_Seat == -1 && !scoreboardShown;
}

namespace
{
    float ScreenHeight()
    {
        // The 1920×1080 start values remain as the result if the screen-size service leaves them
        // unwritten.
        float w = 1920.0f, h = 1080.0f;
        g_HudDrawingServices.m_pfnScreenSize(&w, &h);
        return h;
    }

    float ScreenWidth()
    {
        float w = 1920.0f, h = 1080.0f;
        g_HudDrawingServices.m_pfnScreenSize(&w, &h);
        return w;
    }

    float StatusTop(const std::string& status)
    {
        int w = 0, h = 0;
        g_HudDrawingServices.m_pfnTextExtent(HUD_FONT_MAIN, status.c_str(), &w, &h);
        // Example: screen height 1080 and text height 100 give 1080 − 25 − 100 = 955; in VR the
        // top is 780.
        return ScreenHeight() - kStatusMargin - static_cast<float>(h) - (IsVRActive() ? kHeadsetLift : 0.0f);
    }

    bool ScopeShown(CBaseEntity* e)
    {
        const InventorySlot& slot = e->m_Inventory[CurrentSlot(e)];
        const WeaponDefinition* row = RowOf(slot.m_Weapon);
        // The scope needs a live soldier who is not a ragdoll, not GPU-animated and not reloading.
        // It also needs first-person view or aiming, a weapon row that allows the overlay, and
        // g_ZoomFlag.
        return e->m_Ragdoll == -1 && !e->m_bGPUAnimated && Alive(e) && (g_bFirstPersonCamera || g_HDRFrameInputs.aiming) && !e->m_bReloading &&
               row && !row->m_NoScopeOverlay && g_ZoomFlag;
    }

    void DrawScope()
    {
        const float w = ScreenWidth(), h = ScreenHeight();
        // Example: 1920×1080 gives left = 420; the square scope covers 420..1500, and black bars
        // fill 0..420 and 1500..1920.
        const float left = (w - h) * 0.5f;
        g_HudDrawingServices.m_pfnDrawSprite(HUD_SPRITE_SCOPE, left, 0.0f, h, h, D3DCOLOR_ARGB(255, 255, 255, 255));
        g_HudDrawingServices.m_pfnDrawSprite(HUD_SPRITE_SOLID, 0.0f, 0.0f, left, h, D3DCOLOR_ARGB(255, 0, 0, 0));
        g_HudDrawingServices.m_pfnDrawSprite(HUD_SPRITE_SOLID, left + h, 0.0f, w - left - h, h,
                                             D3DCOLOR_ARGB(255, 0, 0, 0));
    }

    void SpritePass(CBaseEntity* e, const std::string& status)
    {
        // The panel needs a verbosity above 0, while the text pass also draws at 0, so verbosity 0
        // shows the text with no backdrop. The panel starts 25 above the text and reaches the
        // bottom edge.
        if (gv_gui_verbosity > 0.0f && Alive(e) && !status.empty())
            g_HudDrawingServices.m_pfnDrawSprite(HUD_SPRITE_STATUS_PANEL, 0.0f, StatusTop(status) - kStatusMargin,
                                                 360.0f, ScreenHeight() - StatusTop(status) + kStatusMargin,
                                                 D3DCOLOR_ARGB(160, 255, 255, 255));
        if (ScopeShown(e))
            DrawScope();
        // Objectives and the respawn screen draw their sprite parts here (true) and their text
        // parts in TextPass (false).
        RenderObjectivesHUD(e, true, 3.0f, 10.0f);
        RenderRespawnScreen(e, true);
        // A hit time stamped more than 300 ms ago gives alpha 0, so no full-screen quad is drawn.
        const int32_t flash = HitFlashAlpha(GetTimerTime(), e->m_LastHitTime);
        if (flash > 0)
            g_HudDrawingServices.m_pfnDrawSprite(HUD_SPRITE_SOLID, 0.0f, 0.0f, ScreenWidth(), ScreenHeight(),
                                                 D3DCOLOR_ARGB(flash, 255, 0, 0));
    }

    void TextPass(CBaseEntity* e, const std::string& status)
    {
        if (gv_gui_verbosity >= 0.0f && Alive(e) && !status.empty())
        {
            const float top = StatusTop(status);
            // Drawn twice: black one pixel down and right as a shadow, then white at alpha 200 on
            // top.
            g_HudDrawingServices.m_pfnDrawText(HUD_FONT_MAIN, 11.0f, top + 1.0f, D3DCOLOR_ARGB(255, 0, 0, 0),
                                               status.c_str());
            g_HudDrawingServices.m_pfnDrawText(HUD_FONT_MAIN, 10.0f, top, D3DCOLOR_ARGB(200, 255, 255, 255),
                                               status.c_str());
            RenderObjectivesHUD(e, false, 3.0f, 10.0f);
        }
        if (ReloadPromptShown(e, g_HudDrawingServices.m_pfnScoreboardShown()))
        {
            const InventorySlot& slot = e->m_Inventory[CurrentSlot(e)];
            const std::string prompt = BuildReloadPrompt(slot.m_Reserve, GetKeyName(GetBoundKey(KEY_ACTION_RELOAD)));
            int w = 0, h = 0;
            g_HudDrawingServices.m_pfnTextExtent(HUD_FONT_MAIN, prompt.c_str(), &w, &h);
            // The pulse's low byte p gives alpha 45 + 6p, capped at 255: p = 10 gives 105, and
            // from p = 35 on the prompt is fully opaque.
            const int alpha = std::min(45 + 6 * (g_HudDrawingServices.m_pfnPulse() & 0xFF), 255);
            // Centred horizontally by its measured width, a quarter of the screen height down.
            const float x = (ScreenWidth() - w) * 0.5f, y = ScreenHeight() * 0.25f;
            g_HudDrawingServices.m_pfnDrawText(HUD_FONT_MAIN, x + 1.0f, y + 1.0f, D3DCOLOR_ARGB(alpha, 0, 0, 0),
                                               prompt.c_str());
            g_HudDrawingServices.m_pfnDrawText(HUD_FONT_MAIN, x, y, D3DCOLOR_ARGB(alpha, 255, 255, 255),
                                               prompt.c_str());
        }
        RenderRespawnScreen(e, false);
    }
}

void RenderSoldierHUD(CBaseEntity* e, uint8_t pass)
{
    if (!e)
        return;
    // Built once per call, before the pass is chosen, because both passes use it. An empty status
    // removes both the panel and the text.
    const std::string status = BuildSoldierStatusText(e, gv_gui_verbosity);
    // The help popups are updated on every pass, with the pass number.
    g_HudDrawingServices.m_pfnUpdateHelpPopups(pass);
    // Any pass value other than SOLDIER_HUD_SPRITES is drawn as the text pass.
    if (pass == SOLDIER_HUD_SPRITES)
        SpritePass(e, status);
    else
        TextPass(e, status);
}
