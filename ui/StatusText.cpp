/*
 * Draws the small status texts onto the GUI texture once per refresh, and nothing at all while a
 * headset is active. RenderStatusText calls the paused, network, frame-rate and stamp drawers in a
 * fixed order, then the timing diagnostics and the memory graph when their console variables are
 * set. Each drawer checks its own switch and returns early, so any subset can appear. The paused
 * and network texts share the engine's D3D font and are skipped together when it is null. The
 * frame-rate line uses the GUI title font and the stamp uses the GUI impact font, and each drawer
 * checks its own font.
 */
#include "ui/StatusText.h"

#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "engine/Oculus.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"

#include <cstdint>
#include <cstdio>

namespace
{
    // Hidden in free-look. The height comes from a 1080-line layout: 53 on a 720-line screen gives
    // 53*720/1080 = 35 after integer division, and the text is centred by half its measured width.
    void DrawPaused(CGameEngine& engine, CD3DFont* font, int W, int H)
    {
        if (!engine.m_Paused || gv_freelook != 0.0f)
            return;
        const int y = (g_GUIFrameServices.m_pfnIsIndoorOrArenaLevel() ? 3 : 53) * H / 1080;
        int tw = 0, th = 0;
        font->GetTextExtent("PAUSED", &tw, &th);
        font->DrawText(static_cast<float>(W / 2 - tw / 2), static_cast<float>(y), 0xFFFFFFFF, "PAUSED");
    }

    void DrawNetworkStatus(CD3DFont* font, int W)
    {
        if (gv_show_network_status <= 0.0f)
            return;
        char text[64];
        D3DCOLOR colour = 0xDCFF0000;
        if (g_GUIFrameServices.m_pfnIsClientConnected())
        {
            // The connected time arrives in milliseconds and is cut to whole seconds, so 125900 ms
            // gives 125 s and "ONLINE [2:05]".
            FormatOnlineTime(static_cast<int>(g_GUIFrameServices.m_pfnConnectedMs() / 1000.0), text, sizeof(text));
            colour = 0xDC00FF00;
        }
        else
            snprintf(text, sizeof(text), "OFFLINE");
        int tw = 0, th = 0;
        font->GetTextExtent(text, &tw, &th);
        // Right-aligned with a 3-pixel margin.
        font->DrawText(static_cast<float>(W - tw - 3), 2.0f, colour, text);
    }

    void DrawFrameRate(CGameEngine& engine, CD3DFont* font, int H)
    {
        if (engine.m_GameSettings.m_DisplayFPS != 1 || !font)
            return;
        char text[256];
        // The field holds an unsigned figure: a working set above 2 GB is no negative number.
        const double megabytes = static_cast<double>(static_cast<uint32_t>(engine.m_ProcessMemory)) / (1024.0 * 1024.0);
        // A menu screen shows only the rate and memory. In the game the position is printed
        // negated, because the view position holds the camera's negation.
        if (engine.m_GUI.menuScreen)
            snprintf(text, sizeof(text), "[ %d FPS ] [ %0.2f MB RAM Used ]", engine.m_SmoothedRendersPerSecond,
                     megabytes);
        else
            snprintf(text, sizeof(text), "[ %d FPS ] [ %0.2f MB RAM Used ] [ Pos = %0.1f %0.1f %0.1f ] [ %d Particles ]",
                     engine.m_SmoothedRendersPerSecond, megabytes, -engine.m_vViewPosition.x,
                     -engine.m_vViewPosition.y, -engine.m_vViewPosition.z, engine.m_ActiveParticleCount);
        int tw = 0, th = 0;
        font->GetTextExtent(text, &tw, &th);
        // The text is drawn twice, black one pixel right and down and then white, which gives a
        // drop shadow just above the bottom edge.
        font->DrawText(3.0f, static_cast<float>(H - th - 2), 0xFF000000, text);
        font->DrawText(2.0f, static_cast<float>(H - th - 3), 0xFFFFFFFF, text);
    }

    void DrawPrototypeStamp(CGUI& gui, int W, int H)
    {
        if (gv_show_prototype_text < 1.0f || !gui.impactFont)
            return;
        int tw = 0, th = 0;
        gui.impactFont->GetTextExtent("PROTOTYPE BUILD", &tw, &th);
        gui.impactFont->DrawText(static_cast<float>(W / 2 - tw / 2), static_cast<float>(H / 4 - th / 2), 0xC8FFFFFF,
                                 "PROTOTYPE BUILD");
    }
}

void FormatOnlineTime(int seconds, char* out, size_t size)
{
    // A negative duration is treated as zero, giving "ONLINE [0:00]" rather than a negative
    // minute.
    const int s = seconds < 0 ? 0 : seconds;
    snprintf(out, size, "ONLINE [%d:%02d]", s / 60, s % 60);
}

void RenderStatusText(CGameEngine& engine)
{
    if (IsVRActive() || (gv_use_oculus_vr_dk2 >= 1.0f && IsVRActive()))
        return;
    const DisplayMode& mode = GetCurrentDisplayMode();
    CD3DFont* font = engine.m_D3D.m_pFont;
    if (font)
    {
        DrawPaused(engine, font, mode.width, mode.height);
        DrawNetworkStatus(font, mode.width);
    }
    DrawFrameRate(engine, engine.m_GUI.titleFont, mode.height);
    DrawPrototypeStamp(engine.m_GUI, mode.width, mode.height);
    if (gv_diag_timing >= 1.0f)
        engine.DrawTimingDiagnostics(5.0f, 205.0f);
    if (gv_draw_memory_graph > 0.0f)
        g_GUIFrameServices.m_pfnDrawMemoryGraph(3.0f, static_cast<float>(mode.height - 225));
}
