// ui/MenuPanelState.h
//
// The GUI-wide values the front-end panels and the menu actions share, one
// instance each: the main menu's highlighted entry and its key and cue
// pacing, the card under the cursor in "OFFLINE PRACTICE" with the chosen
// offline mode and the time that window opened, the time the credits
// opened, and the game-flow stamps the transitions leave. The menu actions
// set the opening times; the panels read them. Main thread only.
//
// The panels themselves: a control of a kind above 4 is a panel, drawn and
// fed by the functions FindMenuPanel gives for its kind (null for a kind
// without a panel, which then draws nothing and takes no input). Each panel
// gets the window slot, its control index and its screen position; a panel
// that keeps something until its window goes is told when it closes.
#pragma once

#include <cstdint>

class CGUI;

extern int32_t mainMenuHighlight;    // 0..4, 0..5 with the "World Editor" entry
extern double  mainMenuKeyTime;      // ms of the last keyboard or pad step
extern double  mainMenuCueTime;      // ms of the last highlight-change cue
extern int32_t hoveredScenario;      // -1 none
extern int32_t practiceGameMode;     // 0 Vigilante, 1 Bank Heist, 2 Gang War, 3 online Open City
extern double  practiceWindowTime;   // ms when "OFFLINE PRACTICE" opened
extern double  creditsStartTime;     // ms when the credits opened

extern uint8_t g_bEarlyAccessShown;      // the notice has been shown in this run
extern double  g_dFlowChangeTime;        // ms of the last game-flow transition
extern double  g_dLoadStartTime;         // ms a long load started
extern int32_t g_iRecordPage;            // stepped by actions 41 and 42; nothing else reads it
extern int32_t g_iPendingPhysicsRequest; // 88..93, set by the physics editor's buttons; 0 none

struct MenuPanel
{
    int32_t kind;
    void (*input)(CGUI& gui, int window, int control, float x, float y);    // null: none
    void (*sprites)(CGUI& gui, int window, int control, float x, float y);  // null: none
    void (*texts)(CGUI& gui, int window, int control, float x, float y);    // null: none
    void (*closed)(CGUI& gui, int window, int control) = nullptr;           // its window is closing
};

const MenuPanel* FindMenuPanel(int kind);

// While it lives, the device draws only inside the rectangle (x, y, width,
// height) of the screen; the viewport before it comes back at its end.
// Without a device it does nothing.
class CPanelClip
{
public:
    CPanelClip(float x, float y, int width, int height);
    ~CPanelClip();
    CPanelClip(const CPanelClip&) = delete;
    CPanelClip& operator=(const CPanelClip&) = delete;

private:
    uint32_t m_Saved[4] = {};
    float    m_SavedDepth[2] = {};
    bool     m_Set = false;
};
// Tells the panels of a window that it is closing (CGUI::CloseWindow).
void CloseMenuPanels(CGUI& gui, int window);
