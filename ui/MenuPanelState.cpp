/*
 * Keeps the menu panels' shared values (main menu highlight and timers, hovered scenario, practice
 * mode, credits start, flow and load times, record page, pending physics request) and finds the
 * panel that handles a given control kind. FindMenuPanel scans each module's table in turn.
 * CloseMenuPanels calls the closed hook of every panel found for a window's controls. CPanelClip
 * narrows the Direct3D viewport to a panel's rectangle for its own lifetime and puts the saved
 * viewport back when destroyed.
 */
#include "ui/MenuPanelState.h"

#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include "ui/ArmyBuilderPanel.h"
#include "ui/CreditsPanel.h"
#include "ui/EditorObjectBrowser.h"
#include "ui/EditorToolPanels.h"
#include "ui/FileDialog.h"
#include "ui/GUI.h"
#include "ui/GameControlsPanel.h"
#include "ui/MainMenuPanel.h"
#include "ui/MenuSmallPanels.h"
#include "ui/OfflinePracticePanel.h"
#include "ui/OptionsPanels.h"
#include "ui/SystemRatingPanel.h"
#include "ui/TimeControlPanel.h"

#include <algorithm>


int32_t mainMenuHighlight = 0;
double  mainMenuKeyTime = 0.0;
double  mainMenuCueTime = 0.0;
int32_t hoveredScenario = -1;
int32_t practiceGameMode = 0;
double  practiceWindowTime = 0.0;
double  creditsStartTime = 0.0;

uint8_t g_bEarlyAccessShown = 0;
double  g_dFlowChangeTime = 0.0;
double  g_dLoadStartTime = 0.0;
int32_t g_iRecordPage = 0;
int32_t g_iPendingPhysicsRequest = 0;

namespace
{
    // Each panel module's table; a module added later appends its own here.
    struct PanelTable
    {
        const MenuPanel* panels;
        int              count;
    };

    // Order decides ties: FindMenuPanel returns the first kind match, so a kind listed in two
    // modules resolves to the earlier table.
    const PanelTable kPanelTables[] = {
        { kMainMenuPanels, kMainMenuPanelCount },
        { kOfflinePracticePanels, kOfflinePracticePanelCount },
        { kOptionsPanels, kOptionsPanelCount },
        { kGameControlsPanels, kGameControlsPanelCount },
        { kCreditsPanels, kCreditsPanelCount },
        { kSystemRatingPanels, kSystemRatingPanelCount },
        { kTimeControlPanels, kTimeControlPanelCount },
        { kMenuSmallPanels, kMenuSmallPanelCount },
        { kArmyBuilderPanels, kArmyBuilderPanelCount },
        { kFileDialogPanels, kFileDialogPanelCount },
        { kEditorToolPanels, kEditorToolPanelCount },
        { kObjectBrowserPanels, kObjectBrowserPanelCount },
    };
}

const MenuPanel* FindMenuPanel(int kind)
{
    for (const PanelTable& table : kPanelTables)
        for (int index = 0; index < table.count; ++index)
            if (table.panels[index].kind == kind)
                return &table.panels[index];
    return nullptr;
}

void CloseMenuPanels(CGUI& gui, int window)
{
    // A slot outside the window array is ignored. The loop also stops at kMaxWindowControls even
    // if controlCount is larger.
    if (window < 0 || window >= kMaxGUIWindows)
        return;
    const CGUIWindow& w = gui.windows[window];
    for (int index = 0; index < w.controlCount && index < kMaxWindowControls; ++index)
        if (const MenuPanel* panel = FindMenuPanel(w.controls[index].kind); panel && panel->closed)
            panel->closed(gui, window, index);
}

CPanelClip::CPanelClip(float x, float y, int width, int height)
{
    IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
    D3DVIEWPORT9 saved = {};
    // With no device or an unreadable viewport, the constructor returns before changing any
    // viewport.
    if (!device || FAILED(device->GetViewport(&saved)))
        return;
    m_Saved[0] = saved.X;
    m_Saved[1] = saved.Y;
    m_Saved[2] = saved.Width;
    m_Saved[3] = saved.Height;
    m_SavedDepth[0] = saved.MinZ;
    m_SavedDepth[1] = saved.MaxZ;
    D3DVIEWPORT9 area = saved;
    // Negative positions and sizes clamp to 0 and positions truncate, so x -3.5 gives 0 and x 12.7
    // gives 12. The saved depth range carries over unchanged.
    area.X = static_cast<uint32_t>(std::max(0.0f, x));
    area.Y = static_cast<uint32_t>(std::max(0.0f, y));
    area.Width = static_cast<uint32_t>(std::max(0, width));
    area.Height = static_cast<uint32_t>(std::max(0, height));
    // Records whether the clip took effect; the destructor restores only then. Each clip saves
    // whatever viewport is current, so nested clips unwind in reverse order.
    m_Set = SUCCEEDED(device->SetViewport(&area));
}

CPanelClip::~CPanelClip()
{
    IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
    if (!m_Set || !device)
        return;
    const D3DVIEWPORT9 saved = { m_Saved[0], m_Saved[1], m_Saved[2], m_Saved[3], m_SavedDepth[0], m_SavedDepth[1] };
    device->SetViewport(&saved);
}
