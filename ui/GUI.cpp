#include "ui/GUI.h"

#include "engine/CallJournal.h"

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

void CGUI::ProcessMouseInput()
{
    RecordCall("CGUI::ProcessMouseInput");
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

void CGUI::PerformMenuAction(int /*action*/, int /*value*/, int /*extra*/)
{
    RecordCall("CGUI::PerformMenuAction");
}
