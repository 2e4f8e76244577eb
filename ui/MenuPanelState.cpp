#include "ui/MenuPanelState.h"

#include "ui/EditorObjectBrowser.h"
#include "ui/EditorToolPanels.h"
#include "ui/FileDialog.h"
#include "ui/MainMenuPanel.h"
#include "ui/OfflinePracticePanel.h"
#include "ui/OptionsPanels.h"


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

    const PanelTable kPanelTables[] = {
        { kMainMenuPanels, kMainMenuPanelCount },
        { kOfflinePracticePanels, kOfflinePracticePanelCount },
        { kOptionsPanels, kOptionsPanelCount },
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
