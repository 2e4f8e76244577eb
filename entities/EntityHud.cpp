// The shared HUD pieces: texts first, then the drawing of the base HUD line,
// the name tag and the objectives panel with its radar and labels.
#include "entities/EntityHud.h"

#include "engine/EngineTimer.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "platform/d3d9/D3DXMath.h"
#include "world/Campaign.h"
#include "world/GameRules.h"
#include "world/GameplayEvents.h"
#include "world/GameplayEventTriggers.h"
#include "world/VehicleSeats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
    // Six world units make one metre in the name tag, so a camera distance of 3000 reads as 500m.
    const float  kUnitsPerMetre = 6.0f;
    // The bank-heist round lasts 120000 ms, two minutes, counted from g_RoundStartTime.
    const double kBankHeistRoundMs = 120000.0;
    const float  kCopNearDistance = 500.0f;
    const float  kBikerRadarNearest = 10.0f;
    const float  kCashLabelReach = 200.0f;
    const int    kTypeBiker = 139;
    const int    kTypeCopFirst = 160;
    const int    kTypeCopLast = 161;
    const int    kTypeCash = 224;
    const int    kTypeCashBag = 225;
    const int    kInteractionExit = 9;
    const D3DCOLOR kDark = D3DCOLOR_ARGB(190, 0, 0, 0);

    float Scale()
    {
        // If the callback leaves the defaults in place, the scale is 1. On a 720-pixel-high screen
        // it is 720 / 1080 = 0.667, and every scaled HUD position and size shrinks with it.
        float w = 1920.0f, h = 1080.0f;
        g_HudDrawingServices.m_pfnScreenSize(&w, &h);
        return h / 1080.0f;
    }

    bool Alive(CBaseEntity* e) { return e->m_State != kStateDead; }

    // Distance in x and z only; height is ignored.
    float GroundDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        const float dx = a.x - b.x, dz = a.z - b.z;
        return std::sqrt(dx * dx + dz * dz);
    }

    // Both outputs are zeroed first, so a text that the callback does not measure lays out with
    // zero size.
    void Extent(int32_t font, const char* text, int* w, int* h)
    {
        *w = *h = 0;
        g_HudDrawingServices.m_pfnTextExtent(font, text, w, h);
    }
}

std::string FormatNameTag(const char* name, float cameraDistance)
{
    // Below 1000 m the metres are truncated to a whole number. From 1000 m on they show in
    // kilometres with two decimals, so 9000 units gives 1500 m and "(1.50km)".
    const float metres = cameraDistance * (1.0f / kUnitsPerMetre);
    char text[160];
    if (metres < 1000.0f)
        snprintf(text, sizeof(text), "%s (%dm)", name, static_cast<int>(metres));
    else
        snprintf(text, sizeof(text), "%s (%0.2fkm)", name, metres / 1000.0f);
    return text;
}

std::string FormatObjectiveLine(int32_t mode, const ObjectiveCounts& c)
{
    // The buffer starts empty, so a mode outside 0..3 returns an empty string.
    char text[256] = "";
    switch (mode)
    {
    case 0:
        if (c.copsAfter > 0)
            snprintf(text, sizeof(text), "%d Bikers Alive\n%d Cops Near You\n*%d Cops After You*", c.bikers,
                     c.copsNear, c.copsAfter);
        else
            snprintf(text, sizeof(text), "%d Bikers Alive\n%d Cops Near You", c.bikers, c.copsNear);
        break;
    case 1:
    {
        // A negative remaining time is clamped to 0. For 65400 ms the total is 65 s, giving
        // minutes "1" and seconds "05", shown as 1:05.
        const int totalSeconds = static_cast<int>(std::max(c.remainingMs, 0.0) / 1000.0);
        char minutes[16], seconds[16];
        snprintf(minutes, sizeof(minutes), "%d", totalSeconds / 60);
        snprintf(seconds, sizeof(seconds), totalSeconds % 60 < 10 ? "0%d" : "%d", totalSeconds % 60);
        snprintf(text, sizeof(text), "Reach Getaway Van in %s:%s!\n%d of %d Gangsters at Van.", minutes, seconds,
                 c.gangstersAtVan, c.gangsters);
        break;
    }
    case 2:
        snprintf(text, sizeof(text), "Take control of territory.\nYour gang controls %d%% of city.", c.cityShare);
        break;
    case 3:
        snprintf(text, sizeof(text), "No Gang Association.\nNo Vehicle Owned.");
        break;
    default:
        break;
    }
    return text;
}

std::vector<std::string> BuildObjectiveLines(const std::string (&names)[4], int32_t mode,
                                             const ObjectiveCounts& counts)
{
    // Slot 0 is kept for the heading and filled once the count is known. Each name that is not
    // "NONE" adds one line, and every added line has the same text because mode and counts do not
    // change; names A, NONE, B, NONE give three lines in all.
    std::vector<std::string> lines(1);
    for (const std::string& name : names)
        if (name != "NONE")
            lines.push_back(FormatObjectiveLine(mode, counts));
    lines[0] = lines.size() == 1 ? "NO CURRENT OBJECTIVES" : "CURRENT OBJECTIVES";
    return lines;
}

bool RadarMarkerPosition(const D3DXVECTOR3& player, const D3DXVECTOR3& point, const D3DXVECTOR3& camera,
                         float cameraYawDegrees, float s, float nearest, D3DXVECTOR2* marker)
{
    // A point within `nearest` of the camera on the ground plane gets no marker; this distance is
    // from the camera, while the direction below is from the player.
    if (GroundDistance(point, camera) <= nearest)
        return false;
    // The differences are swapped, z into x and x into z. A point straight above or below the
    // player has no ground direction and gets no marker.
    D3DXVECTOR3 v(player.z - point.z, 0.0f, player.x - point.x);
    float length = std::sqrt(v.x * v.x + v.z * v.z);
    if (length <= 0.0f)
        return false;
    v.x /= length, v.z /= length;
    // The camera yaw in degrees becomes radians, is negated and is turned a further quarter turn,
    // so the marker's direction is taken relative to the camera's heading.
    const float angle = -(cameraYawDegrees * 3.14159265f / 180.0f) - 1.5707963267945f;
    // A turn about the vertical axis, as a row vector times RotationY.
    const float c = std::cos(angle), sn = std::sin(angle);
    D3DXVECTOR3 t(v.x * c - v.z * sn, 0.0f, v.x * sn + v.z * c);
    // After renormalising, the marker lies on a circle of radius 120 * s about (128 * s, 128 * s),
    // the centre of the 256 * s radar square; with s = 1 and t = (1, 0) it is at (248, 128).
    length = std::sqrt(t.x * t.x + t.z * t.z);
    t.x /= length, t.z /= length;
    *marker = D3DXVECTOR2(128.0f * s + 120.0f * s * t.x, 128.0f * s + 120.0f * s * t.z);
    return true;
}

ObjectiveCounts CountObjectives(CBaseEntity* player, double now)
{
    ObjectiveCounts c;
    for (int32_t slot = 0; slot < kMaxEntities; ++slot)
    {
        CBaseEntity* e = g_pEntities[slot];
        if (!e || !Alive(e))
            continue;
        // Bikers are counted even with no player; the cop counts need a player.
        if (e->m_Type == kTypeBiker)
            ++c.bikers;
        if (e->m_Type < kTypeCopFirst || e->m_Type > kTypeCopLast || !player)
            continue;
        // A cop counts as after the player when either its target or its locked target is the
        // player. It counts as near when its full 3D distance is under 500, and one cop can count
        // as both.
        if (e->m_pTarget == player || e->m_pLockedTarget == player)
            ++c.copsAfter;
        const D3DXVECTOR3 d = e->m_vPosition - player->m_vPosition;
        if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < kCopNearDistance)
            ++c.copsNear;
    }
    // This goes negative once the round has run out; FormatObjectiveLine clamps it to zero.
    c.remainingMs = kBankHeistRoundMs - (now - g_RoundStartTime);
    c.gangstersAtVan = g_RoundUnits.m_GangstersAtVan;
    c.gangsters = g_RoundUnits.m_Gangsters;
    c.cityShare = static_cast<int32_t>(GetTerritoryPercentOwned());
    return c;
}

void DrawShadowedText(int32_t font, float x, float y, uint8_t alpha, const char* text)
{
    // The black copy sits one pixel right of and below the white text, and both use the same
    // alpha.
    g_HudDrawingServices.m_pfnDrawText(font, x + 1.0f, y + 1.0f, D3DCOLOR_ARGB(alpha, 0, 0, 0), text);
    g_HudDrawingServices.m_pfnDrawText(font, x, y, D3DCOLOR_ARGB(alpha, 255, 255, 255), text);
}

void RenderEntityHUD(CBaseEntity* e, bool show)
{
    if (!show || !e)
        return;
    char text[128];
    snprintf(text, sizeof(text), "Controlling entity %s, ID #%d", e->m_Name, e->m_ID);
    // Drawn black at (1, 1) and then white at (2, 2), fully opaque and not scaled.
    g_HudDrawingServices.m_pfnDrawText(HUD_FONT_SECOND, 1.0f, 1.0f, D3DCOLOR_ARGB(255, 0, 0, 0), text);
    g_HudDrawingServices.m_pfnDrawText(HUD_FONT_SECOND, 2.0f, 2.0f, D3DCOLOR_ARGB(255, 255, 255, 255), text);
}

void RenderEntityNameTag(CBaseEntity* e)
{
    // Checked before projecting, so an entity behind the camera gets no tag.
    if (!e || !g_HudDrawingServices.m_pfnInFrontOfCamera(e->m_vPosition))
        return;
    const std::string text = FormatNameTag(e->m_Name, e->m_CameraDistance);
    D3DXVECTOR3 screen;
    if (!g_HudDrawingServices.m_pfnProject(e->m_vPosition, &screen))
        return;
    int w = 0, h = 0;
    Extent(HUD_FONT_MAIN, text.c_str(), &w, &h);
    // The text is centred on the projected point. The white copy is lifted 15 pixels, and the dark
    // copy 14 pixels and one pixel to the left, so the shadow falls left and below.
    const float x = screen.x - w * 0.5f, y = screen.y - h * 0.5f;
    g_HudDrawingServices.m_pfnDrawText(HUD_FONT_MAIN, x - 1.0f, y - 14.0f, kDark, text.c_str());
    g_HudDrawingServices.m_pfnDrawText(HUD_FONT_MAIN, x, y - 15.0f, D3DCOLOR_ARGB(255, 255, 255, 255), text.c_str());
}

namespace
{
    // One panel line: a dark box behind it, or a dark copy under it.
    void DrawPanelLine(const std::string& text, float x, float y, uint8_t alpha, bool box)
    {
        if (box)
        {
            int w = 0, h = 0;
            Extent(HUD_FONT_MAIN, text.c_str(), &w, &h);
            // The backing box reaches 3 pixels past the measured text on each side.
            g_HudDrawingServices.m_pfnDrawSprite(HUD_SPRITE_SOLID, x - 3.0f, y - 3.0f, w + 6.0f, h + 6.0f,
                                                 D3DCOLOR_ARGB(alpha, 25, 25, 25));
            g_HudDrawingServices.m_pfnDrawText(HUD_FONT_MAIN, x, y, D3DCOLOR_ARGB(alpha, 255, 255, 255),
                                               text.c_str());
        }
        else
            DrawShadowedText(HUD_FONT_MAIN, x, y, alpha, text.c_str());
    }

    void DrawObjectivesPanel(CBaseEntity* e, bool box, float x, float y, float s)
    {
        const std::vector<std::string> lines =
            BuildObjectiveLines(g_Campaign.m_CurrentObjectiveNames, g_CurrentGameplayMode,
                                CountObjectives(e, GetTimerTime()));
        // Alpha starts at 220 and drops 40 per line, giving 220, 180, 140, 100 and 60 for the
        // heading and four objectives. The origin is scaled by s, but the line advance of text
        // height plus 4 is not.
        float lineY = s * y;
        int alpha = 220;
        for (const std::string& line : lines)
        {
            DrawPanelLine(line, s * x, lineY, static_cast<uint8_t>(std::max(alpha, 0)), box);
            int w = 0, h = 0;
            Extent(HUD_FONT_MAIN, line.c_str(), &w, &h);
            lineY += h + 4.0f;
            alpha -= 40;
        }
    }

    void DrawRadar(CBaseEntity* e, float x, float y, float s)
    {
        // The radar square is 256 * s on a side and starts 160 * s below the panel's scaled
        // origin.
        const float left = s * x, top = s * y + 160.0f * s;
        const D3DXVECTOR3 camera = g_HudDrawingServices.m_pfnCameraPosition();
        const float yaw = g_HudDrawingServices.m_pfnCameraYaw();
        g_HudDrawingServices.m_pfnDrawSprite(HUD_SPRITE_SOLID, left, top, 256.0f * s, 256.0f * s,
                                             D3DCOLOR_ARGB(120, 0, 0, 0));
        g_HudDrawingServices.m_pfnDrawIcon(HUD_ICON_RADAR, left, top, 4.0f * s, D3DCOLOR_ARGB(200, 255, 255, 255),
                                           false);
        const D3DXVECTOR3 player = e ? e->m_vPosition : D3DXVECTOR3(0, 0, 0);
        const int mode = g_CurrentGameplayMode;
        // The background and radar icon are drawn in every mode, but biker markers only in modes 0
        // and 3.
        if (mode != 0 && mode != 3)
            return;
        for (int32_t slot = 0; slot < kMaxEntities; ++slot)
        {
            CBaseEntity* biker = g_pEntities[slot];
            D3DXVECTOR2 at;
            if (!biker || biker->m_Type != kTypeBiker ||
                !RadarMarkerPosition(player, biker->m_vPosition, camera, yaw, s, kBikerRadarNearest, &at))
                continue;
            // 64 * 0.33 * 0.5 = 10.56 pixels, unscaled, is subtracted on both axes from the marker
            // point.
            const float half = 64.0f * 0.33f * 0.5f;
            g_HudDrawingServices.m_pfnDrawIcon(HUD_ICON_BIKER, left + at.x - half, top + at.y - half, 0.33f,
                                               D3DCOLOR_ARGB(200, 200, 60, 60), true);
        }
    }

    bool Offered(CBaseEntity* e, int32_t slot)
    {
        for (const GameplayInteraction& i : e->m_Interactions)
            if (i.m_Target == slot)
                return true;
        return false;
    }

    void DrawInteractions(CBaseEntity* e, bool box)
    {
        // Only a human that is not in a seat and has at least one interaction gets the list.
        if (e->GetPhysicsType() != kPhysicsHuman || e->m_Seat != -1 || e->m_Interactions.empty())
            return;
        float w = 1920.0f, h = 1080.0f;
        g_HudDrawingServices.m_pfnScreenSize(&w, &h);
        // The list starts 10 pixels per interaction below the screen middle, and each entry moves
        // up by its text height plus 2, so the first entry is drawn lowest. With 3 interactions on
        // a 1080-pixel screen it starts at 570, and the box spans 500 to 590.
        float y = h * 0.5f + 10.0f * static_cast<float>(e->m_Interactions.size());
        if (box)
            g_HudDrawingServices.m_pfnDrawSprite(HUD_SPRITE_SOLID, 20.0f, h * 0.5f - 40.0f, 360.0f,
                                                 y - h * 0.5f + 60.0f, D3DCOLOR_ARGB(185, 25, 25, 25));
        int number = 1;
        for (const GameplayInteraction& i : e->m_Interactions)
        {
            char text[160];
            snprintf(text, sizeof(text), "%d: %s", number++, GetGameplayEventTypeName(i.m_Type, i.m_Target));
            int tw = 0, th = 0;
            Extent(HUD_FONT_MAIN, text, &tw, &th);
            DrawShadowedText(HUD_FONT_MAIN, 30.0f, y, 220, text);
            y -= th + 2.0f;
        }
    }

    void DrawCentredLabel(const D3DXVECTOR3& world, const char* text, bool box, D3DCOLOR colour)
    {
        if (!g_HudDrawingServices.m_pfnInFrontOfCamera(world))
            return;
        D3DXVECTOR3 screen;
        if (!g_HudDrawingServices.m_pfnProject(world, &screen))
            return;
        int w = 0, h = 0;
        Extent(HUD_FONT_MAIN, text, &w, &h);
        const float x = screen.x - w * 0.5f, y = screen.y - h * 0.5f;
        if (box)
            g_HudDrawingServices.m_pfnDrawSprite(HUD_SPRITE_SOLID, x - 3.0f, y - 3.0f, w + 6.0f, h + 6.0f,
                                                 D3DCOLOR_ARGB(185, 25, 25, 25));
        else
            g_HudDrawingServices.m_pfnDrawText(HUD_FONT_MAIN, x + 1.0f, y + 1.0f, D3DCOLOR_ARGB(185, 20, 20, 20),
                                               text);
        g_HudDrawingServices.m_pfnDrawText(HUD_FONT_MAIN, x, y, colour, text);
    }

    void DrawWorldLabels(CBaseEntity* e, bool box)
    {
        if (e->GetPhysicsType() != kPhysicsHuman)
            return;
        int number = 1;
        for (const GameplayInteraction& i : e->m_Interactions)
        {
            // The number is taken before any skip, so each world label shows the same number as
            // its entry in the interaction list.
            const int n = number++;
            // A target that is outside the table or empty, and any exit interaction, gets no world
            // label.
            if (i.m_Target < 0 || i.m_Target >= kMaxEntities || !g_pEntities[i.m_Target] ||
                i.m_Type == kInteractionExit)
                continue;
            char text[160];
            snprintf(text, sizeof(text), "[ %d ] %s", n, i.m_Text);
            // The label is placed at the world position of the target's bone 0.
            DrawCentredLabel(g_pEntities[i.m_Target]->GetBoneWorldPosition(0), text, box,
                             D3DCOLOR_ARGB(255, 255, 255, 255));
        }
        // Cash markers are drawn only when panels are not boxed.
        if (box)
            return;
        const D3DXVECTOR3 camera = g_HudDrawingServices.m_pfnCameraPosition();
        for (int32_t slot = 0; slot < kMaxEntities; ++slot)
        {
            CBaseEntity* cash = g_pEntities[slot];
            // Cash that is already offered as an interaction is skipped, since it already carries
            // a numbered label.
            if (!cash || (cash->m_Type != kTypeCash && cash->m_Type != kTypeCashBag) || Offered(e, slot))
                continue;
            const D3DXVECTOR3 d = cash->m_vPosition - camera;
            // Only cash within 200 units of the camera, measured in 3D, gets a "$" label.
            if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > kCashLabelReach)
                continue;
            DrawCentredLabel(cash->m_vPosition, "$", false, D3DCOLOR_ARGB(225, 30, 210, 30));
        }
    }
}

void RenderObjectivesHUD(CBaseEntity* e, bool box, float x, float y)
{
    // A missing or dead entity draws no objectives HUD at all.
    if (!e || !Alive(e))
        return;
    // The headset shift of 150 is applied before scaling, so on screen the panel moves by 150 * s.
    if (g_HudDrawingServices.m_pfnHeadsetHUD())
        x += 150.0f, y += 150.0f;
    const float s = Scale();
    DrawObjectivesPanel(e, box, x, y, s);
    // The radar needs boxed panels and a HUD that is not hidden; interactions and world labels are
    // drawn either way, in that order after the panel.
    if (box && !g_HudDrawingServices.m_pfnIsHUDHidden())
        DrawRadar(e, x, y, s);
    DrawInteractions(e, box);
    DrawWorldLabels(e, box);
}
