// world/GameplayTexts.h
//
// The gameplay texts: tool-tip texts read at start-up from
// "GameplayTextStrings.dat" and shown one at a time at the top of the screen
// when a tool-tip gameplay event fires. The engine's initialisation loads
// them and its shutdown frees them.
//
// The file, read line by line: a line of more than one character that starts
// with "//" is a comment; a line that starts with "#" is an identifier whose
// display text is the next line ("\n" in it becomes a space and a line
// break); every other line is ignored. At most kMaxGameplayTexts entries.
//
// The on-screen text is copied by its own length, never by a length the
// caller claims, and a text of kGameplayTextScreenLength characters or more
// is refused.
//
// Drawing (RenderGameplayTexts, called by the HUD with its pass number):
// nothing while the headquarters menu or the interface's second overlay is
// up. In pass 1, with gv_debug_triggers above 0, every gameplay event
// trigger in front of the camera has its text written centred on its box
// centre. While the on-screen text's time lasts it is drawn centred at the
// top of the screen (lower outdoors, by 55 pixels at 1920 wide): in pass 1
// as text with a shadow, in any other pass as the box behind it. The
// drawing itself goes through g_GameplayTextDrawServices, which the program
// fills; tests put a recording table there.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <string>

const int kMaxGameplayTexts = 1024;
const int kGameplayTextScreenLength = 2048;

struct GameplayTextEntry
{
    bool        m_bInUse = false;
    std::string m_Identifier;
    std::string m_Text;
    double      m_Time = 0.0;
};

extern GameplayTextEntry g_GameplayTexts[kMaxGameplayTexts];
extern char              g_GameplayTextOnScreen[kGameplayTextScreenLength];
extern double            g_GameplayTextEndTime;   // ms

void LoadGameplayTextStrings();
void FreeGameplayTextStrings();
// The display text of the first entry whose identifier occurs in the text;
// null for null or no match.
const char* FindGameplayTextByKeyword(const char* text);
// Shows the text until now plus the duration; length is the caller's
// count, checked against the text itself.
void ShowGameplayText(double durationMs, int32_t length, const char* text);

struct GameplayTextDrawServices
{
    bool    (*m_pfnIsHidden)();      // the headquarters menu or the second overlay is up
    int32_t (*m_pfnGetScreenWidth)();
    // Size in pixels of the text in the HUD's font; false when there is no font.
    bool    (*m_pfnMeasureText)(const char* text, int32_t* width, int32_t* height);
    void    (*m_pfnDrawText)(float x, float y, D3DCOLOR colour, const char* text);
    void    (*m_pfnFillRectangle)(float x, float y, float width, float height, D3DCOLOR colour);
    // The screen point of a world point; false when it lies behind the camera plane.
    bool    (*m_pfnProjectToScreen)(const D3DXVECTOR3& point, D3DXVECTOR2* screen);
};

extern GameplayTextDrawServices       g_GameplayTextDrawServices;
extern const GameplayTextDrawServices kGameGameplayTextDrawServices;

// The HUD pass that draws the texts themselves; the other passes draw
// their boxes.
const int32_t kGameplayTextPass = 1;

class CGameEngine;
void RenderGameplayTexts(CGameEngine* engine, int32_t pass);
