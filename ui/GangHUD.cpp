/*
 * Draws the game-mode overlay once per frame from RenderGangHUD. That function reads the timer,
 * screen, mode and whether a unit is controlled, then calls the helpers in a fixed order: base
 * markers, speech bubbles, blood, buy menu, level-up banner, experience bar and rank check,
 * compass and take-control button. Only in Bank Heist or Gang War with a controlled unit does it
 * go on to the objective text and member panel. State kept between frames lives in globals:
 * smoothed visibility, last damage time, last seen XP, the panel clock and the hovered member slot
 * of this and the previous frame. Every HUD click passes one shared gate allowing at most one per
 * 500 ms.
 */
#include "ui/GangHUD.h"

#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/Ranks.h"
#include "engine/TextHelpers.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "ui/BuyMenu.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/GameHUDServices.h"
#include "ui/HUDDrawing.h"
#include "ui/Scoreboard.h"
#include "ui/SpeechBubbles.h"
#include "ui/StrategyServices.h"
#include "ui/WorldLabels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

float   g_fGangHUDVisible = 0.0f;
uint8_t g_bGangHUDDrawn = 0;
// Far in the past, so no blood shows before the first damage.
double  g_dLastDamageMs = -1.0e9;
float   g_fLastXP = 0.0f;
float   g_fGangHUDClock = 0.0f;
int32_t g_iHoveredMember = -1;
int32_t g_iPreviousHoveredMember = -1;

namespace
{
    // Compared with the value from m_pfnGameMode. Bank Heist and Gang War get the objective and
    // member panel, and Vigilante and Open City get the take-control button.
    const int32_t  kModeVigilante = 0;
    const int32_t  kModeBankHeist = 1;
    const int32_t  kModeGangWar = 2;
    const int32_t  kModeOpenCity = 3;
    // The controlled kind for which the compass, objective and member panel are skipped.
    const int32_t  kKindNoHUD = 6;
    // Model types 139 through 170 have heads, one 32-pixel row each in CharacterHeads.tga.
    const int32_t  kFirstHeadType = 139;
    const int32_t  kHeadRows = 32;
    // Only members with this physics value are listed in the panel.
    const int32_t  kPhysicsSoldier = 2;
    const double   kClickGapMs = 500.0;
    // Marker colours for gangs 0 to 2; any other base is drawn in white at the same alpha.
    const D3DCOLOR kBaseColours[3] = { 0xF03878D0, 0xF0B1862C, 0xF0127D24 };
    const uint8_t  kGangRgb[3][3] = { { 96, 161, 221 }, { 222, 198, 98 }, { 77, 234, 127 } };
    // A gang beyond the three with colours of their own.
    const uint8_t  kDefaultGangRgb[3] = { 200, 200, 200 };

    // Time of the previous StepPanelClock call, so each call can measure its frame step.
    double g_dPreviousCallMs = 0.0;
    double g_dLastHUDClickMs = -1.0e9;

    // Any gang outside 0..2 falls back to grey.
    const uint8_t* GangRgb(int gang) { return gang >= 0 && gang < 3 ? kGangRgb[gang] : kDefaultGangRgb; }
    D3DCOLOR GangColour(int gang, int alpha)
    {
        const uint8_t* rgb = GangRgb(gang);
        return D3DCOLOR_ARGB(alpha, rgb[0], rgb[1], rgb[2]);
    }

    // True only while the left button is held and at least 500 ms have passed since the last
    // accepted click. Accepting stamps the time, so a held button fires at most twice a second,
    // and the take-control button and member rows share this one gate.
    bool LeftClick(double now)
    {
        if (!g_GUIFrameServices.m_pfnIsLeftButtonHeld() || now - g_dLastHUDClickMs < kClickGapMs)
            return false;
        g_dLastHUDClickMs = now;
        return true;
    }

    POINT Cursor()
    {
        POINT cursor = { 0, 0 };
        g_GUIFrameServices.m_pfnGetCursor(&cursor);
        return cursor;
    }

    // Half-open test: the right and bottom edges are outside.
    bool Hovered(const POINT& c, float x, float y, float w, float h)
    {
        return c.x >= x && c.x < x + w && c.y >= y && c.y < y + h;
    }

    // Size comes from the ground distance to the camera, taking the eye as the negated view
    // position. Nothing is drawn within 100 units, behind the camera or without the symbols
    // texture. The cell picks a 64-pixel column, and the 32*size offset centres the sprite on the
    // projected point: at size 0.5 it moves 16 pixels up and left.
    void DrawBaseMarker(const D3DXVECTOR3& base, int cell, D3DCOLOR colour)
    {
        const D3DXVECTOR3 eye = -g_Engine.m_vViewPosition;
        const float d = std::hypot(base.x - eye.x, base.z - eye.z);
        const float size = GangMarkerSize(d);
        if (size <= 0.0f || !g_GameHUDServices.m_pfnInFrontOfCamera(base))
            return;
        D3DXVECTOR3 screen;
        g_GameHUDServices.m_pfnProject(base, &screen);
        IDirect3DTexture9* symbols = HUDGUIPicture("GangSymbols.tga");
        if (!symbols)
            return;
        const RECT source = { cell * 64, 0, cell * 64 + 64, 64 };
        const D3DXVECTOR2 scale(size, size), at(screen.x - 32.0f * size, screen.y - 32.0f * size);
        g_Engine.DrawSprite(&scale, symbols, &source, nullptr, 0.0f, &at, colour);
    }

    // In Gang War each of the kGangBases bases gets its own cell and colour. In Vigilante the
    // extra index kGangBases is asked for instead and drawn with cell 3 in the first gang's
    // colour. Other modes draw no markers.
    void DrawBaseMarkers(int mode)
    {
        D3DXVECTOR3 base;
        if (mode == kModeGangWar)
            for (int i = 0; i < kGangBases; ++i)
                if (g_StrategyServices.m_pfnGangBase(i, &base))
                    DrawBaseMarker(base, i, i < 3 ? kBaseColours[i] : 0xF0FFFFFF);
        if (mode == kModeVigilante && g_StrategyServices.m_pfnGangBase(kGangBases, &base))
            DrawBaseMarker(base, 3, 0xF03878D0);
    }

    // The banner stays hidden behind the scoreboard. A kind below 1 picks the eagle picture,
    // otherwise the level-up one. Either is stretched to 410 by 205 scaled units whatever its
    // texture size, centred across and a third of the way down. A half-transparent black copy 4
    // pixels down-right serves as shadow. A zero-sized texture is skipped so the scale never
    // divides by zero.
    void DrawLevelUpBanner(const HUDScreen& screen, double now)
    {
        if (!g_bLevelUpShowing || g_bShowScoreboard)
            return;
        IDirect3DTexture9* picture = HUDGUIPicture(g_AchievementNotice.kind < 1
                                                       ? "achievements_eagleCenter[410x205].tga"
                                                       : "achievements_levelUpCenter[410x205].tga");
        D3DSURFACE_DESC desc = {};
        if (!picture || FAILED(picture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0)
            return;
        const float w = 410.0f * screen.s, h = 205.0f * screen.s;
        const float x = screen.W / 2.0f - w / 2.0f, y = screen.H / 3.0f - h / 2.0f;
        const float sx = w / desc.Width, sy = h / desc.Height;
        HUDPicture(picture, x + 4.0f, y + 4.0f, sx, sy, 0x80000000);
        HUDPicture(picture, x, y, sx, sy, 0xFFFFFFFF);
        (void)now;
    }

    // Online XP belongs to the local player; offline play has its own value.
    float CurrentXP()
    {
        if (g_GameHUDServices.m_pfnIsConnected())
            return static_cast<float>(g_GameHUDServices.m_pfnLocalXP());
        return static_cast<float>(g_GameHUDServices.m_pfnOfflineXP());
    }

    // The share is progress from this rank's threshold toward the next. With thresholds 1000 and
    // 2000 and xp 1500, share is 0.5 and the fill is cut to 256 of 512 texture pixels. At the last
    // rank high equals low, so the bar shows full. The scales stretch a 512 by 64 texture to 564
    // by 54 units.
    void DrawXPBar(const HUDScreen& screen, float xp)
    {
        const int rank = GetRankForXP(static_cast<int>(xp));
        const float low = static_cast<float>(g_PlayerRanks[rank].experience);
        const float high = rank + 1 < kNumPlayerRanks ? static_cast<float>(g_PlayerRanks[rank + 1].experience) : low;
        const float share = high > low ? std::clamp((xp - low) / (high - low), 0.0f, 1.0f) : 1.0f;
        const float x = screen.W / 2.0f - 282.0f * screen.s, y = screen.H - 50.0f * screen.s;
        const float sx = 1.1015625f * screen.s, sy = 0.84375f * screen.s;
        HUDPicture(HUDGUIPicture("globalXP_main[564x54].tga"), x, y, sx, sy, 0xFFFFFFFF);
        IDirect3DTexture9* full = HUDGUIPicture("globalXP_main_full[564x54].tga");
        if (!full || share <= 0.0f)
            return;
        const RECT cut = { 0, 0, static_cast<int32_t>(512.0f * share), 64 };
        const D3DXVECTOR2 scale(sx, sy), at(x, y);
        g_Engine.DrawSprite(&scale, full, &cut, nullptr, 0.0f, &at, 0xFFFFFFFF);
    }

    // The display is drawn first; the NESW strip is then clipped to a viewport over the display's
    // top band, and the saved viewport is restored afterwards. Yaw is folded into 0..360 even when
    // negative, so -90 becomes 270. At yaw 0 the strip's left edge sits at screen centre, and
    // copies one strip-length to either side keep the band filled as it wraps.
    void DrawCompass(const HUDScreen& screen)
    {
        IDirect3DTexture9* display = HUDGUIPicture("hud_Compass_Display.tga");
        IDirect3DTexture9* strip = HUDGUIPicture("hud_Compass_NESW.tga");
        const float k = 1.5f * screen.s;
        const float left = screen.W / 2.0f - 256.0f * k;
        HUDPicture(display, left, 0.0f, k, k, 0xFFFFFFFF);
        IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
        if (!strip || !device)
            return;
        D3DVIEWPORT9 saved = {};
        device->GetViewport(&saved);
        D3DVIEWPORT9 clip = saved;
        clip.X = static_cast<DWORD>(left + 3.0f);
        clip.Y = 0;
        clip.Width = static_cast<DWORD>(512.0f * k - 6.0f);
        clip.Height = static_cast<DWORD>(32.0f * k);
        device->SetViewport(&clip);
        const float yaw = std::fmod(std::fmod(g_Engine.m_vViewAngles.y, 360.0f) + 360.0f, 360.0f);
        const float length = 1024.0f * k;
        const float x = screen.W / 2.0f - yaw / 360.0f * length;
        HUDPicture(strip, x - length, 1.0f, k, k, 0xFF000000);
        for (int copy = -1; copy <= 1; ++copy)
            HUDPicture(strip, x + copy * length, 0.0f, k, k, 0xDCFFFFFF);
        device->SetViewport(&saved);
    }

    // The button is tinted in the local team's colour, with the "over" picture while hovered. An
    // accepted click asks the strategy layer to take control, and a line is logged if a unit is
    // controlled afterwards.
    void DrawTakeControlButton(const HUDScreen& screen, double now)
    {
        const float w = 256.0f * screen.s, h = 64.0f * screen.s;
        const float x = screen.W / 2.0f - w / 2.0f, y = screen.H - 160.0f * screen.s;
        const bool hovered = Hovered(Cursor(), x, y, w, h);
        const char* file = hovered ? "button_TakeControlOfVigilante_over.tga" : "button_TakeControlOfVigilante.tga";
        HUDPicture(HUDGUIPicture(file), x, y, screen.s, screen.s, GangColour(g_GameHUDServices.m_pfnLocalTeam(), 255));
        if (!hovered || !LeftClick(now))
            return;
        g_StrategyServices.m_pfnTakeControl();
        if (g_GameHUDServices.m_pfnHasControlledUnit())
            g_Engine.m_Console.Printf("CGUI::[Took control of the player's character]");
    }

    // Gang War shows cash, territory and influence. The other mode that reaches here, Bank Heist,
    // shows the van countdown measured from the van start time. The text is measured so the
    // gang-tinted box fits it, then drawn black one pixel down-right under the white copy.
    void DrawObjective(CGUI& gui, int mode, double now)
    {
        const int gang = g_StrategyServices.m_pfnLocalGang();
        char text[256];
        if (mode == kModeGangWar)
            snprintf(text, sizeof(text), "%s cash.\n%d%% territory controlled.\n%d%% influence over city.",
                     FormatCurrency(g_StrategyServices.m_pfnGangCash(gang)), g_StrategyServices.m_pfnTerritoryPercent(),
                     g_StrategyServices.m_pfnInfluencePercent());
        else
        {
            int at = 0, needed = 0;
            g_StrategyServices.m_pfnVanCounts(&at, &needed);
            FormatBankHeistObjective(now - g_StrategyServices.m_pfnVanStartMs(), at, needed, text, sizeof(text));
        }
        int w = 0, h = 0;
        HUDMeasure(gui.hudFont, text, &w, &h);
        HUDBox(3.0f, 3.0f, w + 4.0f, h + 4.0f, GangColour(gang, 0xBF));
        HUDText(gui.hudFont, 6.0f, 6.0f, 0xFF000000, text);
        HUDText(gui.hudFont, 5.0f, 5.0f, 0xFFFFFFFF, text);
    }

    // Advances the clock in seconds by the time since the previous call. Steps of a second or more
    // are dropped, such as the first call or frames after the panel was not shown, and so are
    // paused frames. Past 20000 the clock wraps to 0.
    void StepPanelClock(double now)
    {
        const double step = now - g_dPreviousCallMs;
        g_dPreviousCallMs = now;
        if (step < 1000.0 && !g_Engine.m_Paused)
            g_fGangHUDClock += static_cast<float>(step / 1000.0);
        if (g_fGangHUDClock > 20000.0f)
            g_fGangHUDClock = 0.0f;
    }

    // Online, the slot is only sent as a control request. Offline, a click sound plays, and
    // members with an allied owner are taken into first-person control.
    void ClickMember(int32_t slot, const GangMember& member)
    {
        if (g_GameHUDServices.m_pfnIsConnected())
            return g_StrategyServices.m_pfnSendControlRequest(slot);
        g_GameHUDServices.m_pfnPlayCue("Menu_Button_Click");
        if (IsAlliedTeam(member.ownerSlot))
            g_StrategyServices.m_pfnEnterFPSMode(slot);
    }

    // Each row is 220 by 36 scaled units at x 5, and the hovered slot is recorded. Dead members
    // (health below 1) show red, and lit rows use alpha 0xF0 instead of 0xA0. The head fills the
    // first h-sized square and the avatar the second. Health is clamped to 0..100 across the
    // remaining width, so 50 fills half.
    void DrawMemberRow(const HUDScreen& screen, int32_t slot, const GangMember& member, float y, double now)
    {
        const float x = 5.0f, w = 220.0f * screen.s, h = 36.0f * screen.s;
        const POINT cursor = Cursor();
        const bool hovered = Hovered(cursor, x, y, w, h);
        if (hovered)
            g_iHoveredMember = slot;
        const bool dead = member.health < 1;
        const bool lit = hovered || slot == g_iPreviousHoveredMember;
        HUDBox(x, y, w, h, dead ? D3DCOLOR_ARGB(255, 153, 26, 26) : GangColour(member.gang, lit ? 0xF0 : 0xA0));
        int32_t top = 0;
        IDirect3DTexture9* heads = HUDGUIPicture("CharacterHeads.tga");
        if (heads && CharacterHeadCell(member.modelType, &top))
        {
            const RECT cell = { 0, top, 32, top + 32 };
            const D3DXVECTOR2 scale(h / 32.0f, h / 32.0f), at(x, y);
            g_Engine.DrawSprite(&scale, heads, &cell, nullptr, 0.0f, &at, 0xFFFFFFFF);
        }
        D3DXVECTOR2 size(0.0f, 0.0f);
        IDirect3DTexture9* avatar =
            member.ownerPlayer >= 0 ? g_GameHUDServices.m_pfnPlayerAvatar(member.ownerPlayer, &size) : nullptr;
        if (avatar && size.x > 0.0f && size.y > 0.0f)
            HUDPicture(avatar, x + h + 2.0f, y, h / size.x, h / size.y, 0xFFFFFFFF);
        const float bar = std::clamp(member.health, 0, 100) / 100.0f * (w - 2.0f * h - 8.0f);
        HUDBox(x + 2.0f * h + 4.0f, y + h - 10.0f, bar, 6.0f, 0xFF30E040);
        if (hovered && !dead && LeftClick(now))
            ClickMember(slot, member);
    }

    // Moving the current hover into the previous slot before drawing keeps a row lit for one frame
    // after the cursor leaves it. Up to kGangPanelRows soldiers of the local gang are listed in
    // slot order, 40 scaled units apart from 120 down. Slots that fail the lookup, belong to
    // another gang or have other physics take no row.
    void DrawMemberPanel(const HUDScreen& screen, double now)
    {
        const int gang = g_StrategyServices.m_pfnLocalGang();
        g_iPreviousHoveredMember = g_iHoveredMember;
        g_iHoveredMember = -1;
        int rows = 0;
        for (int32_t slot = 0; slot < kStrategySlots && rows < kGangPanelRows; ++slot)
        {
            GangMember member;
            if (!g_StrategyServices.m_pfnGetGangMember(slot, &member) || member.physics != kPhysicsSoldier ||
                member.gang != gang)
                continue;
            DrawMemberRow(screen, slot, member, 120.0f * screen.s + rows * 40.0f * screen.s, now);
            ++rows;
        }
    }

    // Indoor and arena levels skip the compass and the take-control button.
    bool SkipsLevelTop() { return g_GameHUDServices.m_pfnIsIndoorLevel() || g_GameHUDServices.m_pfnIsArenaLevel(); }
}

// Stretches the 512 by 256 picture over the whole screen.
void DrawScreenBlood(double now)
{
    const HUDScreen screen = GetHUDScreen();
    const int alpha = BloodSplatterAlpha(now - g_dLastDamageMs);
    if (alpha > 0)
        HUDPicture(HUDGUIPicture("BloodSplatterScreen.tga"), 0.0f, 0.0f, screen.W / 512.0f, screen.H / 256.0f,
                   D3DCOLOR_ARGB(alpha, 255, 255, 255));
}

// Alpha starts at 500 and falls linearly to 0 over kBloodSplatterMs, capped at 220. With 3000 ms
// it holds at 220 until 1680 ms, and at 1800 ms it is (1-0.6)*500 = 200. Long after damage the
// value goes negative and clamps to 0.
int BloodSplatterAlpha(double sinceMs)
{
    const double a = (1.0 - sinceMs / kBloodSplatterMs) * 500.0;
    return static_cast<int>(std::clamp(a, 0.0, 220.0));
}

// Markers are size 0.2 from 100 to 600 units, grow as distance/3000 up to 2400 (1500 gives 0.5),
// and are 0.8 beyond that.
float GangMarkerSize(float distance)
{
    if (distance <= 100.0f)
        return 0.0f;
    return std::clamp(distance / 3000.0f, 0.2f, 0.8f);
}

// Remaining whole seconds, floored at zero, split into minutes and padded seconds. With 120000 ms,
// 90500 ms after the start leaves 29500 ms, which shows as "0:29".
void FormatBankHeistObjective(double sinceMs, int at, int needed, char* out, size_t size)
{
    const int left = static_cast<int>(std::max(0.0, kBankHeistMs - sinceMs) / 1000.0);
    snprintf(out, size, "Reach Getaway Van in %d:%02d!\n%d of %d Gangsters at Van.", left / 60, left % 60, at, needed);
}

bool NoteExperience(float xp, double now)
{
    // xp is always stored as the last seen value, so each rise is reported once. An xp of zero or
    // less never counts as a rise.
    const bool rose = xp > 0.0f && GetRankForXP(static_cast<int>(xp)) > GetRankForXP(static_cast<int>(g_fLastXP));
    g_fLastXP = xp;
    if (!rose)
        return false;
    // The caption names the new rank in the banner's title.
    snprintf(g_AchievementNotice.title, sizeof(g_AchievementNotice.title), "Now %s!",
             g_PlayerRanks[GetRankForXP(static_cast<int>(xp))].name);
    snprintf(g_AchievementNotice.text, sizeof(g_AchievementNotice.text), " ");
    g_AchievementNotice.time = now;
    // Kind 1 selects the level-up picture in DrawLevelUpBanner.
    g_AchievementNotice.kind = 1;
    g_GameHUDServices.m_pfnPlayCue("Level_Up");
    return true;
}

// One 32-pixel row per head type: type 141 gives top 64. On false, *top is left untouched.
bool CharacterHeadCell(int32_t modelType, int32_t* top)
{
    if (modelType < kFirstHeadType || modelType >= kFirstHeadType + kHeadRows)
        return false;
    *top = (modelType - kFirstHeadType) * 32;
    return true;
}

void RenderGangHUD(CGUI& gui, int visibility)
{
    const double now = GetTimerTime();
    const HUDScreen screen = GetHUDScreen();
    const int mode = g_GameHUDServices.m_pfnGameMode();
    const bool controlled = g_GameHUDServices.m_pfnHasControlledUnit();
    // Visibility is blended in at 15% per frame, so a step from 0 to 1 reaches about 0.86 after 12
    // frames.
    g_fGangHUDVisible = static_cast<float>(visibility) * 0.15f + g_fGangHUDVisible * 0.85f;
    g_bGangHUDDrawn = 1;
    DrawBaseMarkers(mode);
    RenderSpeechBubbles(gui);
    DrawScreenBlood(now);
    RenderBuyMenuAndNotifications(0);
    DrawLevelUpBanner(screen, now);
    const float xp = CurrentXP();
    if (controlled)
        DrawXPBar(screen, xp);
    // The rank check runs whether or not a unit is controlled.
    NoteExperience(xp, now);
    const int kind = g_StrategyServices.m_pfnControlledKind();
    if (!SkipsLevelTop() && kind != kKindNoHUD)
        DrawCompass(screen);
    if (!controlled && !SkipsLevelTop() && g_StrategyServices.m_pfnMaySpawn() &&
        (mode == kModeVigilante || mode == kModeOpenCity))
        DrawTakeControlButton(screen, now);
    if (!controlled || kind == kKindNoHUD || (mode != kModeBankHeist && mode != kModeGangWar))
        return;
    DrawObjective(gui, mode, now);
    // The clock advances only on frames that draw the panel.
    StepPanelClock(now);
    DrawMemberPanel(screen, now);
}
