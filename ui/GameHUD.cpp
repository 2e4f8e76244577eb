// The HUD's text pass and the HUD message.
#include "ui/GameHUD.h"

#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "ui/GUI.h"
#include "ui/GameHUDServices.h"
#include "ui/HUDDrawing.h"
#include "ui/ProjectedMarkers.h"
#include "ui/Scoreboard.h"
#include "ui/WorldLabels.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Starts with empty text, so DrawHUDMessage draws nothing until ShowHUDMessage is called.
HUDMessage g_HUDMessage = {};

namespace
{
    const D3DCOLOR kWhite = 0xFFFFFFFF;

    // The panel text goes into a 2048-byte buffer that snprintf truncates. It is drawn first as a
    // dark copy one pixel down and right, then in white.
    void DrawStatistics(CGUI& gui)
    {
        RenderStatistics stats = {};
        g_GameHUDServices.m_pfnGetRenderStatistics(&stats);
        char text[2048];
        FormatRenderStatistics(stats, text, sizeof(text));
        HUDText(gui.smallBoldFont, 11.0f, 11.0f, 0xC8000000, text);
        HUDText(gui.smallBoldFont, 10.0f, 10.0f, kWhite, text);
    }

    // Draws nothing when the slot has no tag point, when its avatar entity is the unit under the
    // cursor, or when the point is behind the camera. Names with an avatar entity are bracketed,
    // and the tag is centred 15 pixels above the projected point.
    void DrawNameTag(CGUI& gui, int32_t slot, const ScoreboardRow& row)
    {
        D3DXVECTOR3 point(0.0f, 0.0f, 0.0f);
        int32_t avatar = -1;
        if (!g_GameHUDServices.m_pfnPlayerTagPoint(slot, &point, &avatar))
            return;
        if (avatar >= 0 && avatar == g_GameHUDServices.m_pfnUnitUnderCursor())
            return;
        if (!g_GameHUDServices.m_pfnInFrontOfCamera(point))
            return;
        D3DXVECTOR3 screen(0.0f, 0.0f, 0.0f);
        g_GameHUDServices.m_pfnProject(point, &screen);
        char text[kHUDNameLength + 4];
        char name[kHUDNameLength];
        // The precision caps the read at 31 characters, so a name without a terminator still stays
        // inside row.name. The text buffer has four extra bytes for the brackets and the
        // terminator.
        snprintf(name, sizeof(name), "%.*s", kHUDNameLength - 1, row.name);
        snprintf(text, sizeof(text), avatar >= 0 ? "[%s]" : "%s", name);
        int tw = 0, th = 0;
        HUDMeasure(gui.titleFont, text, &tw, &th);
        HUDShadowedText(gui.titleFont, screen.x - static_cast<float>(tw) / 2.0f,
                        screen.y - 15.0f - static_cast<float>(th) / 2.0f, 0xFF000000, kWhite, text);
    }

    // Tags are hidden while offline, while any GUI window is open, or while the scoreboard is
    // shown. The local player's own slot and rows with no present flag are skipped.
    void DrawNameTags(CGUI& gui)
    {
        if (!g_GameHUDServices.m_pfnIsConnected() || gui.openCount > 0 || g_bShowScoreboard)
            return;
        const int32_t local = g_GameHUDServices.m_pfnLocalSlot();
        for (int32_t slot = 0; slot < kScoreboardSlots; ++slot)
        {
            ScoreboardRow row = {};
            if (slot != local && g_GameHUDServices.m_pfnGetPlayerRow(slot, &row) && row.present)
                DrawNameTag(gui, slot, row);
        }
    }

    // Drawn while the elapsed time is below the duration. For example, start 1000 and duration
    // 3000 draw it up to, but not at, 4000 ms. The text is centred, with its bottom 140 × scale
    // pixels above the screen's bottom.
    void DrawHUDMessage(CGUI& gui, const HUDScreen& screen)
    {
        if (!g_HUDMessage.text[0] || GetTimerTime() - g_HUDMessage.startMs >= g_HUDMessage.durationMs)
            return;
        int tw = 0, th = 0;
        HUDMeasure(gui.hudFont, g_HUDMessage.text, &tw, &th);
        HUDShadowedText(gui.hudFont, static_cast<float>(screen.W / 2) - static_cast<float>(tw) / 2.0f,
                        static_cast<float>(screen.H) - 140.0f * screen.s - static_cast<float>(th), 0xC8000000, kWhite,
                        g_HUDMessage.text);
    }

    // A small white label centred on x, its middle at y.
    void DrawDashLabel(CGUI& gui, float centreX, float y, const char* text)
    {
        int tw = 0, th = 0;
        HUDMeasure(gui.titleFont, text, &tw, &th);
        HUDText(gui.titleFont, centreX - static_cast<float>(tw) / 2.0f, y - static_cast<float>(th) / 2.0f, kWhite,
                text);
    }

    // Left-aligned at x and vertically centred on y, with a dark shadow.
    void DrawDashValue(CGUI& gui, float x, float y, D3DCOLOR colour, const char* text)
    {
        int tw = 0, th = 0;
        HUDMeasure(gui.impactFont, text, &tw, &th);
        HUDShadowedText(gui.impactFont, x, y - static_cast<float>(th) / 2.0f, 0xC8000000, colour, text);
    }

    // All positions are fixed offsets from the screen's bottom edge. Values are truncated to
    // integers, and speed is halved first: speed 121.0 shows 60.
    void DrawRobotDashboard(CGUI& gui, const RobotDashboard& robot, const HUDScreen& screen)
    {
        const float H = static_cast<float>(screen.H);
        const D3DCOLOR c = RobotDashboardColour(robot.damaged != 0);
        char text[32];
        DrawDashLabel(gui, 91.0f, H - 164.0f, "ARMOR");
        snprintf(text, sizeof(text), "%d%%", static_cast<int>(robot.armour));
        DrawDashLabel(gui, 16.0f, H - 154.0f, text);
        DrawDashLabel(gui, 91.0f, H - 123.0f, "ENERGY");
        snprintf(text, sizeof(text), "%d%%", static_cast<int>(robot.energy));
        DrawDashLabel(gui, 16.0f, H - 113.0f, text);
        snprintf(text, sizeof(text), "%d", static_cast<int>(robot.speed / 2.0f));
        DrawDashValue(gui, 25.0f, H - 50.0f, c, text);
        DrawDashLabel(gui, 40.0f, H - 75.0f, "MPH");
        snprintf(text, sizeof(text), "%d", static_cast<int>(robot.rpm));
        DrawDashValue(gui, 100.0f, H - 50.0f, c, text);
        DrawDashLabel(gui, 137.0f, H - 75.0f, "RPM");
        FormatRobotGear(robot.gear, text, sizeof(text));
        DrawDashValue(gui, 210.0f, H - 50.0f, c, text);
        DrawDashLabel(gui, 220.0f, H - 75.0f, "GEAR");
    }

    // Draws nothing on a menu screen or without a controlled robot. A dead robot shows only the
    // countdown, and a live one shows the dashboard only when its hud flag is set.
    void DrawRobotTexts(CGUI& gui, const HUDScreen& screen)
    {
        RobotDashboard robot = {};
        if (gui.menuScreen || !g_GameHUDServices.m_pfnGetControlledRobot(&robot))
            return;
        if (!robot.alive)
        {
            char text[64];
            // Example: a 5000 ms delay, now 12000 and died 9000 give "Respawn in 2.0 seconds...".
            snprintf(text, sizeof(text), "Respawn in %0.1f seconds...",
                     RobotRespawnSeconds(g_GameHUDServices.m_pfnRespawnDelayMs(), GetTimerTime(), robot.diedMs));
            int tw = 0, th = 0;
            HUDMeasure(gui.impactFont, text, &tw, &th);
            HUDShadowedText(gui.impactFont, static_cast<float>(screen.W / 2) - static_cast<float>(tw) / 2.0f,
                            static_cast<float>(screen.H / 2) - static_cast<float>(th) / 2.0f, 0xB4000000, kWhite,
                            text);
        }
        else if (robot.hud)
            DrawRobotDashboard(gui, robot, screen);
    }

    // The command help is shown only while the command key is held, at the screen's left edge with
    // its top at mid-height.
    void DrawRobotCommands(CGUI& gui, const HUDScreen& screen)
    {
        if (!g_GameHUDServices.m_pfnIsCommandKeyHeld())
            return;
        const char* text = "Robot Commands\n--------------------\n1 - Move to Location.\n2 - Come pick me up.\n"
                           "3 - Attack Target.\n4 - Defend Target.\n5 - Follow Me.";
        HUDText(gui.smallBoldFont, 4.0f, static_cast<float>(screen.H / 2) + 1.0f, 0xFF000000, text);
        HUDText(gui.smallBoldFont, 3.0f, static_cast<float>(screen.H / 2), kWhite, text);
    }
}

// A null text becomes empty and so is never drawn. The text is passed through "%s" and truncated
// to 127 characters, and resetting startMs restarts the timer for any message already showing.
void ShowHUDMessage(const char* text, double durationMs, float scale, int32_t kind)
{
    snprintf(g_HUDMessage.text, sizeof(g_HUDMessage.text), "%s", text ? text : "");
    g_HUDMessage.startMs = GetTimerTime();
    g_HUDMessage.durationMs = durationMs;
    g_HUDMessage.scale = scale;
    g_HUDMessage.kind = kind;
}

void DrawDeathScreen(const char* countdown, const char* summary, bool box)
{
    CD3DFont* font = g_Engine.m_GUI.hudFont;
    const HUDScreen screen = GetHUDScreen();
    const D3DCOLOR colour = 0xDCFFFFFF;
    int tw = 0, th = 0;
    HUDMeasure(font, countdown, &tw, &th);
    const float x = static_cast<float>(screen.W / 2) - static_cast<float>(tw) / 2.0f;
    const float y = static_cast<float>(screen.H / 2) - 200.0f;
    if (box)
    {
        HUDBox(x - 5.0f, y - 5.0f, static_cast<float>(tw) + 10.0f, static_cast<float>(th) + 10.0f, 0xB9191919);
        HUDText(font, x, y, colour, countdown);
    }
    else
        HUDShadowedText(font, x, y, 0xFF000000, colour, countdown);
    // tw and th are reused for the summary. Its box is anchored at the screen's corner, and its
    // size follows the summary's measured size.
    HUDMeasure(font, summary, &tw, &th);
    if (box)
    {
        HUDBox(0.0f, 0.0f, static_cast<float>(tw) + 10.0f, static_cast<float>(th) + 10.0f, 0xB9191919);
        HUDText(font, 3.0f, 3.0f, colour, summary);
    }
    else
        HUDShadowedText(font, 3.0f, 3.0f, 0xFF000000, colour, summary);
}

// snprintf truncates the text to size, so a small buffer yields a cut-off panel rather than an
// overflow.
void FormatRenderStatistics(const RenderStatistics& s, char* out, size_t size)
{
    snprintf(out, size,
             "Rendering Statistics\n--------------------------------\nTerrain Block size: %dx%d\n"
             "Terrain Max Levels: %d\nNum Terrain Tris Visible: %d\nTerrain Frustum Culling %s - %d blocks culled\n"
             "%d Terrain DrawPrimitive() call(s)\n%d Instanced Terrain Tiles (%d are high-res)\n"
             "%d / %d Virtual Texture Tiles Used\nTerrain Wireframe Rendering %s\nTerrain LOD Distance Value %0.1f\n"
             "Distance Fog Cutoff is %0.0f\nTerrain Virtual Texture Tile Size %dx%d\n"
             "Terrain Virtual Texture Memory Usage = %0.1fMB\n%d Virtual Textures Updated This Frame\n"
             "Entity Texture Cache Size: %0.2fMB (%d Textures)\nRendered %d Interior Lights (%d total)\n"
             "Virtual Texture Render = %0.3f ms\nVirtual Texture Data VB Update = %0.3f ms\n"
             "Virtual Texture Render = %0.3f",
             s.blockSize, s.blockSize, s.maxLevels, s.trianglesVisible, s.frustumCulling ? "Enabled" : "Disabled",
             s.blocksCulled, s.drawCalls, s.instancedTiles, s.highResTiles, s.virtualTilesUsed, s.virtualTiles,
             s.wireframe ? "Enabled" : "Disabled", s.lodDistance, s.fogCutoff, s.virtualTileSize, s.virtualTileSize,
             s.virtualTextureMB, s.virtualTexturesUpdated, s.textureCacheMB, s.texturesLoaded, s.lightsRendered,
             s.lights, 0.0, s.dataUpdateMs, s.renderMs);
}

// Gear 0 shows "1" and gear 2 shows "3"; any negative gear shows "R".
void FormatRobotGear(int32_t gear, char* out, size_t size)
{
    if (gear < 0)
        snprintf(out, size, "R");
    else
        snprintf(out, size, "%d", gear + 1);
}

// Example: a 5000 ms delay, now 12000 and died 9000 give (5000 − 3000) / 1000 = 2.0. At now 15000,
// the result goes negative and is clamped to 0.
float RobotRespawnSeconds(double respawnDelayMs, double nowMs, double diedMs)
{
    const double left = (respawnDelayMs - (nowMs - diedMs)) / 1000.0;
    return left > 0.0 ? static_cast<float>(left) : 0.0f;
}

// Items are drawn in this order, so later ones, such as the robot texts, appear over earlier ones
// like the statistics and name tags.
void RenderGameHUD(CGUI* gui)
{
    if (g_GameHUDServices.m_pfnIsRoundEnded())
        return;
    const HUDScreen screen = GetHUDScreen();
    if (gv_render_debuglines > 1.0f)
        DrawStatistics(*gui);
    RenderWorldLabels(&g_Engine, 1);
    DrawNameTags(*gui);
    DrawHUDMessage(*gui, screen);
    DrawRobotTexts(*gui, screen);
    DrawRobotCommands(*gui, screen);
}
