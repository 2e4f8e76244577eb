/*
 * Does the GUI's per-frame work: UpdateFrame copies the device's viewport, projection and view
 * transforms into the globals below (with an identity world matrix) for screen projection, updates
 * the floating texts, zeroes the view roll, advances the log ticker, keeps a dragged window on
 * screen and runs the online menu test hook. The ticker's two steps share tickerPos.
 * RebuildTickerText joins the log lines once the scroll has passed the end of the joined text.
 * StepTicker then scrolls the visible strip by one character every 120 ms.
 */
#include "ui/GUIFrame.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/Oculus.h"
#include "models/TextureBank.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/GameHUD.h"
#include "ui/OnlineMenuTestHook.h"
#include "ui/Scoreboard.h"
#include "ui/StatusText.h"

#include <algorithm>
#include <cstring>

D3DVIEWPORT9 g_GUIViewport = {};
D3DXMATRIX   g_GUIProjection;
D3DXMATRIX   g_GUIView;
D3DXMATRIX   g_GUIWorld;
double       g_dLastGUIRenderMs = 0.0;

namespace
{
    const double kTickerStepMs = 120.0;
    const char*  kTickerSeparator = " ... ";
    // The joined text keeps room for its terminator and the blank that
    // replaces the first terminator.
    const int kTickerTextLimit = kGUILogTextLength - 2;

    // Moves the topmost window by this frame's mouse movement and keeps it on screen, which is
    // half the display width in VR. The left and top clamps come first, then the right and bottom.
    // For example, on an 800-wide screen, a 300-wide window at 480 dragged +50 ends at 500. A
    // window larger than the screen ends at a negative position.
    void MoveDraggedWindow(CGUI& gui)
    {
        const int slot = gui.TopmostWindow();
        if (!gui.draggingWindow || slot < 0)
            return;
        const DisplayMode& mode = GetCurrentDisplayMode();
        const float W = static_cast<float>(IsVRActive() ? mode.width / 2 : mode.width);
        const float H = static_cast<float>(mode.height);
        CGUIWindow& window = gui.windows[slot];
        window.x = std::max(window.x + gui.mouseDeltaX, 0.0f);
        if (window.x >= W - window.width)
            window.x = W - window.width;
        window.y = std::max(window.y + gui.mouseDeltaY, 0.0f);
        if (window.y >= H - window.height)
            window.y = H - window.height;
    }
}

double GUIRefreshIntervalMs(float updateRate, bool menuScreen, bool armyBuilder)
{
    const double rate = static_cast<double>(updateRate);
    // For example, a rate of 30 gives 10 ms on a menu screen or in the army builder and 30
    // otherwise.
    return menuScreen || armyBuilder ? rate / 3.0 : rate;
}

void RebuildTickerText(CGUI& gui)
{
    // At start both values are zero, so the first StepTicker moves tickerPos to 1 and the next
    // frame builds the text.
    if (gui.tickerPos <= static_cast<float>(gui.logTextLength))
        return;
    gui.tickerPos = 0.0f;
    memset(gui.logText, 0, sizeof(gui.logText));
    size_t length = 0;
    for (const char* line : gui.logLines)
    {
        // Lines beginning with a blank are left out. Each kept line is followed by the separator,
        // e.g. "a" and "b" give "a ... b ... ", and copying stops at the limit even in mid-line.
        if (line[0] == ' ')
            continue;
        for (const char* part : { line, kTickerSeparator })
            for (const char* c = part; *c && length < static_cast<size_t>(kTickerTextLimit); ++c)
                gui.logText[length++] = *c;
    }
    gui.logTextLength = static_cast<int32_t>(length);
    gui.logText[length] = ' ';
}

void StepTicker(CGUI& gui, double now)
{
    if (now - gui.lastTickerStep < kTickerStepMs)
        return;
    gui.lastTickerStep = now;
    // Shifts the strip left by one and appends the character at tickerPos; a zero byte shows as a
    // blank.
    memmove(gui.ticker, gui.ticker + 1, kGUITickerVisible - 1);
    // The clamp keeps the index inside logText while tickerPos runs past the text's end before the
    // next rebuild.
    const int index = std::clamp(static_cast<int>(gui.tickerPos), 0, kGUILogTextLength - 1);
    gui.ticker[kGUITickerVisible - 1] = gui.logText[index] ? gui.logText[index] : ' ';
    gui.ticker[kGUITickerVisible] = '\0';
    gui.tickerPos += 1.0f;
}

void CGUI::UpdateFrame()
{
    IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
    // Without a device, the previous viewport and transforms stay in the globals.
    if (device)
    {
        device->GetViewport(&g_GUIViewport);
        device->GetTransform(D3DTS_PROJECTION, &g_GUIProjection);
        device->GetTransform(D3DTS_VIEW, &g_GUIView);
    }
    D3DXMatrixIdentity(&g_GUIWorld);
    UpdateFloatingTexts();
    g_Engine.m_vViewAngles.z = 0.0f;
    // The rebuild runs before the step, so a wrapped position restarts at the first character.
    RebuildTickerText(*this);
    StepTicker(*this, GetTimerTime());
    MoveDraggedWindow(*this);
    RunOnlineMenuTestHook(*this);
}
