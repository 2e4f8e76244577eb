// Keys and typed characters that reach the GUI from the window procedure:
// the key handler (chat scrolling, the developers' clock shift, the caret of
// the focused text entry) and typing into the focused text entry. Typed
// characters are always added and removed at the end of the text; the
// caret only places the drawn caret.
#include "ui/GUI.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "ui/GUIFrameServices.h"

#include <cstring>

namespace
{
    const char kBackspace = 8;
    const char kTab = 9;
    const char kEnter = 13;
    const char kEscape = 27;
}

void CGUI::HandleKeyDown(UINT virtualKey)
{
    const bool consoleOpen = g_Engine.m_Console.m_Visible;
    const bool pageKey = virtualKey == VK_PRIOR || virtualKey == VK_NEXT;
    const int direction = virtualKey == VK_PRIOR ? 1 : -1;
    if (pageKey && !consoleOpen && g_GUIFrameServices.m_pfnIsClientConnected())
        g_GUIFrameServices.m_pfnScrollChat(direction);
    else if (pageKey && !consoleOpen && !g_Engine.m_Paused && gv_dev_mode >= 1.0f &&
             !g_GUIFrameServices.m_pfnIsWorldEditorActive())
        g_GUIFrameServices.m_pfnShiftDeveloperClock(direction);
    if (!activeControl)
        return;
    activeControl->entered = 0;
    const int length = static_cast<int>(strnlen(activeControl->text, sizeof(activeControl->text)));
    if (virtualKey == VK_LEFT && activeControl->caret > 0)
        --activeControl->caret;
    else if (virtualKey == VK_RIGHT && activeControl->caret < length + 1)
        ++activeControl->caret;
}

void CGUI::HandleTextEntryChar(char character)
{
    if (!activeControl || activeControl->kind != 2)
        return;
    CGUIControl& entry = *activeControl;
    entry.entered = 0;
    const int length = static_cast<int>(strnlen(entry.text, sizeof(entry.text)));
    switch (character)
    {
    case kBackspace:
        if (entry.caret >= 1 && length > 0)
        {
            entry.text[length - 1] = '\0';
            entry.caret = length;
        }
        return;
    case kEnter:
        entry.entered = 1;
        entry.caret = length + 1;
        return;
    case kTab:
    case kEscape:
        return;
    default:
        if (length < kGUITypedTextLength)
        {
            entry.text[length] = character;
            entry.text[length + 1] = '\0';
            entry.caret = length + 1;
        }
        return;
    }
}
