// The program's answers to what the engine's services ask of the subsystems
// above them. Each table is constant-initialised, so it holds before any
// code runs; tests replace a table and put the game's back.
#include "engine/GUIServices.h"

#include "engine/GameEngine.h"
#include "ui/GUI.h"

namespace
{
    bool      IsMenuScreen()     { return g_Engine.m_GUI.menuScreen != 0; }
    int       OpenWindowCount()  { return g_Engine.m_GUI.openCount; }
    CD3DFont* TitleFont()        { return g_Engine.m_GUI.titleFont; }
    CD3DFont* TextFont()         { return g_Engine.m_GUI.textFont; }
}

constexpr GUIServices kGameGUIServices = { &IsMenuScreen, &OpenWindowCount, &TitleFont, &TextFont };
GUIServices       g_GUIServices    = kGameGUIServices;
