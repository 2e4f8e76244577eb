#include "ui/GUI.h"

#include "engine/CallJournal.h"
#include "engine/GameEngine.h"
#include "render/Spectator.h"
#include "ui/MenuActions.h"
#include "world/WorldPicking.h"

CGUIControl* activeControl = nullptr;

CGUI::CGUI()
    : textFont(nullptr), titleFont(nullptr), impactFont(nullptr), messageFont(nullptr),
      smallBoldFont(nullptr), verdana11Font(nullptr), italicFont(nullptr), hudFont(nullptr),
      labelFont(nullptr)
{
}

CGUI::~CGUI()
{
}

void CGUI::LoadResources()
{
    RecordCall("CGUI::LoadResources");
}

void CGUI::DeleteGUI()
{
    RecordCall("CGUI::DeleteGUI");
}

void CGUI::Reset()
{
    RecordCall("CGUI::Reset");
}

void CGUI::CloseAllWindows()
{
    RecordCall("CGUI::CloseAllWindows");
}

void CGUI::RecentreWindows()
{
    RecordCall("CGUI::RecentreWindows");
}

void CGUI::UpdateFrame()
{
    RecordCall("CGUI::UpdateFrame");
}

// Of the mouse pass only the world picking runs yet: the world point under
// the cursor, which the crosshair, the strategy view and the editor read.
void CGUI::ProcessMouseInput()
{
    RecordCall("CGUI::ProcessMouseInput");
    POINT cursor = { 0, 0 };
    g_Engine.GetCursorClientPos(&cursor);
    PickWorldUnderCursor(cursor.x, cursor.y);
    pickPoint = g_CursorPick.m_vPoint;
}

void CGUI::UpdateWindowControls(int /*window*/)
{
    RecordCall("CGUI::UpdateWindowControls");
}

void CGUI::RenderControl(int /*width*/, int /*kind*/, int /*state*/, int /*alpha*/,
                         float /*value*/, int /*window*/, int /*control*/, float /*x*/,
                         float /*y*/)
{
    RecordCall("CGUI::RenderControl");
}

void CGUI::HandleKeyDown(UINT /*virtualKey*/)
{
    RecordCall("CGUI::HandleKeyDown");
}

void CGUI::HandleTextEntryChar(char /*character*/)
{
    RecordCall("CGUI::HandleTextEntryChar");
}

void CGUI::OpenMenuWindow(int /*windowId*/, float /*x*/, float /*y*/)
{
    RecordCall("CGUI::OpenMenuWindow");
}

// Of the menu actions only spectator mode's two run yet; the others are
// recorded.
void CGUI::PerformMenuAction(int action, int /*value*/, int /*extra*/)
{
    switch (action)
    {
    case MENU_ACTION_ENTER_SPECTATOR_MODE:
        EnterSpectatorMode(g_Engine);
        return;
    case MENU_ACTION_EXIT_SPECTATOR_MODE:
        ExitSpectatorMode(g_Engine);
        return;
    default:
        RecordCall("CGUI::PerformMenuAction");
        return;
    }
}
