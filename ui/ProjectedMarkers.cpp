// The HUD's image pass.
#include "ui/ProjectedMarkers.h"

#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "ui/GUI.h"
#include "ui/GameHUDServices.h"
#include "ui/HUDDrawing.h"
#include "ui/Scoreboard.h"
#include "ui/SpriteDrawing.h"
#include "ui/WorldLabels.h"

#include <algorithm>

// Starts fully opaque; DrawPadHint lowers it each menu frame and stops drawing it once it drops
// below zero, and nothing here raises it again.
float  g_fPadHintAlpha = 255.0f;
double g_dPadHintFadeMs = 0.0;

namespace
{
    // Draws a 102 x 10 dark frame with the bar 1 px inside it. The value is the bar's width in
    // pixels, so 100 per cent fills the 100 inner pixels.
    void DrawGauge(float y, float value)
    {
        HUDBox(43.0f, y, 102.0f, 10.0f, 0x96000000);
        HUDBox(44.0f, y + 1.0f, value, 8.0f, GaugeBarColour(value));
    }

    void DrawRobotGauges(const HUDScreen& screen)
    {
        RobotDashboard robot = {};
        if (!g_GameHUDServices.m_pfnGetControlledRobot(&robot) || !robot.alive || !robot.hud)
            return;
        // Sprites drawn between these two lines are added rather than blended. The flag is cleared
        // before returning so that later HUD pictures blend again.
        g_bAdditiveSprites = 1;
        if (g_GameHUDServices.m_pfnIsRightButtonHeld())
            HUDPicture(HUDGUIPicture("TargetIcon.tga"), static_cast<float>(screen.W / 2) - 26.0f,
                       static_cast<float>(screen.H / 2) - 24.0f, 0.25f, 0.25f, RobotDashboardColour(robot.damaged != 0));
        DrawGauge(static_cast<float>(screen.H) - 159.0f, robot.armour);
        DrawGauge(static_cast<float>(screen.H) - 119.0f, robot.energy);
        g_bAdditiveSprites = 0;
    }

    void DrawPadHint(const HUDScreen& screen)
    {
        if (g_fPadHintAlpha < 0.0f || !g_GameHUDServices.m_pfnIsPadConnected())
            return;
        // The float alpha is truncated and only its low byte is kept: at 127.6 the hint is drawn
        // with alpha 127.
        const uint32_t alpha = static_cast<uint32_t>(static_cast<int>(g_fPadHintAlpha)) & 0xFF;
        HUDPicture(HUDGUIPicture("X360_Controller.tga"), static_cast<float>(screen.W) - 225.0f * screen.s,
                   static_cast<float>(screen.H) - 225.0f * screen.s, 0.75f * screen.s, 0.75f * screen.s,
                   (alpha << 24) | 0x00FFFFFF);
        const double now = GetTimerTime();
        // At 60 frames a second each step is about 16.7 ms, so about 0.425 is taken per frame and
        // 255 lasts about ten seconds. After a pause of more than a second, the step takes
        // nothing.
        g_fPadHintAlpha -= PadHintFade(now - g_dPadHintFadeMs);
        g_dPadHintFadeMs = now;
    }
}

D3DCOLOR GaugeBarColour(float value)
{
    const int g = static_cast<int>(value / 100.0f * 255.0f);
    const uint32_t red = static_cast<uint32_t>(255 - g) & 0xFF;
    const uint32_t green = static_cast<uint32_t>(g) & 0xFF;
    return (160u << 24) | (red << 16) | (green << 8);
}

float PadHintFade(double elapsedMs)
{
    if (elapsedMs > 1000.0)
        return 0.0f;
    return 25.5f * static_cast<float>(std::clamp(elapsedMs / 1000.0, 0.0, 0.25));
}

D3DCOLOR RobotDashboardColour(bool damaged)
{
    return damaged ? 0xFFFF3232 : 0xFF7CFFFF;
}

void RenderProjectedMarkers(CGUI* gui)
{
    const HUDScreen screen = GetHUDScreen();
    if (g_GameHUDServices.m_pfnIsConnected() && !g_bShowScoreboard)
        HUDBox(static_cast<float>(screen.W) - 320.0f, 16.0f, 315.0f, 118.0f, 0xA0000000);
    // The gauges are left out on menu screens and after the round ends. In those cases the pad
    // hint is drawn instead, after the windows, so it lies above them.
    const bool menu = gui->menuScreen != 0 || g_GameHUDServices.m_pfnIsRoundEnded();
    if (!menu)
        DrawRobotGauges(screen);
    RenderWorldLabels(&g_Engine, 0);
    gui->RenderWindows();
    if (menu)
        DrawPadHint(screen);
}
