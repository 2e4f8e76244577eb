// engine/GUIServices.h
//
// The few things the engine's services (device, sound, input, console) and
// the texture bank read of the GUI, which sits above them: whether the menu
// screen is up, how many windows are open, the two fonts, and where the
// window procedure hands the keys and characters that the console does not
// take (the GUI, or the chat line while it is open). The program
// fills the table with functions that ask the real GUI (kGameGUIServices);
// a test that wants another answer assigns a table of its own to
// g_GUIServices and puts kGameGUIServices back when it ends.
#pragma once

class CD3DFont;

struct GUIServices
{
    bool      (*m_pfnIsMenuScreen)();      // the windows own the mouse as a menu screen
    int       (*m_pfnOpenWindowCount)();
    CD3DFont* (*m_pfnTitleFont)();         // null before the GUI made its fonts
    CD3DFont* (*m_pfnTextFont)();
    void      (*m_pfnOnKeyDown)(unsigned int key);   // a key the console did not take
    void      (*m_pfnOnChar)(int character);         // a typed character the console did not take
};

extern GUIServices       g_GUIServices;
extern const GUIServices kGameGUIServices;
