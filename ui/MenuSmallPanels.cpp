#include "ui/MenuSmallPanels.h"

#include "ui/MenuFlowServices.h"

namespace
{
    void ShowPhysicsEditor(bool shown)
    {
        if (g_MenuFlowServices.m_pfnSetPhysicsEditor)
            g_MenuFlowServices.m_pfnSetPhysicsEditor(shown);
    }

    void PhysicsEditorInput(CGUI&, int, int, float, float) { ShowPhysicsEditor(true); }
    void PhysicsEditorClosed(CGUI&, int, int) { ShowPhysicsEditor(false); }
}

const MenuPanel kMenuSmallPanels[] = {
    { 9, nullptr, nullptr, nullptr },
    { 49, &PhysicsEditorInput, nullptr, nullptr, &PhysicsEditorClosed },
    { 50, nullptr, nullptr, nullptr },
    { 51, nullptr, nullptr, nullptr },
};
const int kMenuSmallPanelCount = static_cast<int>(sizeof(kMenuSmallPanels) / sizeof(kMenuSmallPanels[0]));
