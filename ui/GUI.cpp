/*
 * Holds CGUI's lifetime and reset steps. LoadResources deletes before it loads, so it can run
 * after the device is created and again after every reset. DeleteGUI releases the textures other
 * than the render-target slots, then the fonts and the video texture. Reset returns the log,
 * ticker, chat line, scoreboard and screen texts to their starting state, then force-closes every
 * window.
 */
#include "ui/GUI.h"

#include "engine/Console.h"
#include "engine/D3DFont.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/video/VideoTexture.h"
#include "ui/ChatInput.h"
#include "ui/GUIFrameServices.h"
#include "ui/GUIResources.h"
#include "ui/Scoreboard.h"

#include <cstdio>
#include <cstring>

CGUIControl* activeControl = nullptr;

CGUI::CGUI()
    : textFont(nullptr), titleFont(nullptr), impactFont(nullptr), messageFont(nullptr),
      smallBoldFont(nullptr), verdana11Font(nullptr), italicFont(nullptr), hudFont(nullptr),
      labelFont(nullptr)
{
}

// The device is gone by now: only the fonts go, never the textures.
CGUI::~CGUI()
{
    DeleteGUIFonts(*this);
}

void CGUI::LoadResources()
{
    // Deleting first lets a second load, after a device reset, replace the textures and fonts
    // instead of keeping the old ones.
    DeleteGUI();
    LoadGUIEnvironmentPictures(*this);
    CreateGUIFonts(*this);
    LoadGUITextures(*this);
}

void CGUI::DeleteGUI()
{
    g_Engine.WriteLogLine("CGUI::[Deleting GUI...]");
    for (int slot = 0; slot < kGUITextureSlots; ++slot)
    {
        // With the first target at 415 and three targets, slots 415, 416 and 417 are passed over.
        if (slot >= kGUITextureFirstRenderTarget && slot < kGUITextureFirstRenderTarget + kGUIRenderTargetSlots)
            continue;
        if (textures[slot])
        {
            textures[slot]->Release();
            // A released slot is nulled, so a later DeleteGUI skips it instead of releasing it
            // twice.
            textures[slot] = nullptr;
        }
    }
    DeleteGUIFonts(*this);
    ReleaseVideoTexture();   // the Commercial Theatre's video, with its decoder
}

void CGUI::Reset()
{
    tickerPos = static_cast<float>(kGUITickerVisible);
    lastTickerStep = GetTimerTime();
    logLineIndex = 0;
    logTextLength = 0;
    lineVertexCount = 0;
    // The radial-menu hook is optional and runs only when one is set.
    if (g_GUIFrameServices.m_pfnResetRadialMenu)
        g_GUIFrameServices.m_pfnResetRadialMenu();
    chatInputOpen = 0;
    g_bShowScoreboard = 0;
    ClearFloatingTexts();
    // The 40 visible characters become spaces, and the zero goes at index 40 of the 44-byte
    // buffer.
    memset(ticker, ' ', kGUITickerVisible);
    ticker[kGUITickerVisible] = '\0';
    for (int line = 0; line < kGUILogLines; ++line)
        snprintf(logLines[line], sizeof(logLines[line]), " ");
    CloseAllWindows();
}

void CGUI::CloseAllWindows()
{
    for (int slot = 0; slot < kMaxGUIWindows; ++slot)
    {
        CloseWindow(slot, true);
        zOrder[slot] = -1;
    }
    // Each close lists the closed slot after the open ones; with none open
    // every entry is empty.
    for (int& entry : zOrder)
        entry = -1;
    openCount = 0;
    // With menuScreen cleared, ProcessMouseInput no longer hands the frame to a topmost window.
    menuScreen = 0;
}
