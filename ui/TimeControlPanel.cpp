/*
 * On each input pass, sets the game speed from the first slider of the time window and holds
 * gv_worldspeed at 1; a window without controls changes neither.
 */
#include "ui/TimeControlPanel.h"

#include "engine/ConsoleVariables.h"
#include "ui/GUI.h"

double g_dGameSpeedFactor = 1.0;

namespace
{
    void TimeInput(CGUI& gui, int window, int, float, float)
    {
        const CGUIWindow& w = gui.windows[window];
        if (w.controlCount < 1)
            return;
        // A slider at 0.5 gives 1 + 4 = 5.
        g_dGameSpeedFactor = 1.0 + 8.0 * static_cast<double>(w.controls[0].sliderPos);
        gv_worldspeed = 1.0f;
    }
}

const MenuPanel kTimeControlPanels[] = {
    { 18, &TimeInput, nullptr, nullptr },
};
const int kTimeControlPanelCount = static_cast<int>(sizeof(kTimeControlPanels) / sizeof(kTimeControlPanels[0]));
