// ui/GUI.h
//
// CGUI is the game's own user interface: one instance, a member of the engine
// object, alive for the whole run. It owns the GUI's fonts and pictures, a
// small text log with a scrolling ticker, the GUI's mouse state and world
// picking results, a fixed table of 15 window slots of up to 32 controls each,
// and the buffers of the screen texts.
//
// Windows are built in code: OpenMenuWindow builds a window layout by number
// (0..86) and PerformMenuAction runs a menu action by number (1..163); every
// subsystem that changes the flow of the game (main menu, online menus,
// offline practice, multiplayer game, world editor) goes through them. The
// engine's input step runs ProcessMouseInput once a frame, which hands the
// frame to UpdateWindowControls of the topmost window while menuScreen is
// set; the window procedure passes keys and characters to HandleKeyDown and
// HandleTextEntryChar; the frame runs UpdateFrame while not paused; the
// engine's GUI pass draws the windows and each control through RenderControl.
//
// Device resources: LoadResources after the device is created and after every
// reset (it deletes first), DeleteGUI before a reset and when all device
// memory is released. Three texture slots hold render targets owned by the
// projective-texture code; the GUI never releases those. The destructor
// deletes only the fonts, as the device is gone by then.
//
// Threads: main thread only; no locks.
#pragma once

#include "engine/Shaders.h"
#include "platform/d3d9/D3D9Types.h"
#include "platform/system/Win32Types.h"

#include <cstdint>

class CD3DFont;

const int kMaxGUIWindows = 15;
const int kMaxWindowControls = 32;
const int kMaxControlItems = 20;
const int kGUITextLength = 264;        // titles, labels and items: 263 characters
const int kGUITextureSlots = 418;
const int kGUILogLines = 5;
const int kGUILogLineLength = 256;
const int kGUILogTextLength = 1280;
const int kGUITickerLength = 44;       // 40 visible characters and a terminating zero
const int kGUILineVertices = 175;      // the debug line list, two per segment
const int kGUIFloatingTexts = 100;
const int kGUINoticeLength = 128;
const int kFloatingTextLength = 128;

// Texture slots that other subsystems read, numbered by the load order of
// LoadResources: the two environment pictures, the window frame, the three
// gang pictures and the three overlays come first, then the five crosshairs,
// and so on up to the HUD group.
const int kGUITextureCrosshair1 = 9;           // "Crosshair1.tga"; "Crosshair2.tga".."Crosshair5.tga" follow
const int kGUICrosshairTextures = 5;
const int kGUITextureSpectatorBorder = 69;     // "Spectator_Border.tga"

struct CGUIControl
{
    float   x, y;                                         // relative to the window
    int32_t kind;                                         // 0 button, 1 check box, 2 text entry, 3 drop-down, 4 slider, higher: panels
    char    text[kGUITextLength];
    int32_t width;
    int32_t state;                                        // per kind: idle, pressed/checked/open/focused, disabled...
    char    items[kMaxControlItems][kGUITextLength];
    float   value;                                        // per kind: last item index, masked input, the action's value
    float   selection;                                    // selected item of a drop-down
    float   sliderPos;                                    // 0.0..1.0
    int32_t actionId;                                     // menu action run by a button
    uint8_t entered;                                      // text entry: Enter was typed
    int32_t caret;                                        // text entry: characters before the drawn caret
    int32_t scroll;                                       // text entry: sideways shift in pixels, 0 or negative
};

struct CGUIWindow
{
    float       x, y;                                     // top-left corner in screen pixels
    float       width, height;
    char        title[kGUITextLength];                    // "empty" in a free slot
    int32_t     openState;                                // 0 free, 1 open, 2 minimized
    int32_t     controlCount;                             // 0..kMaxWindowControls
    CGUIControl controls[kMaxWindowControls];
    int32_t     frameStyle;                               // 1 close box, 2 plain end cap, 3 no frame, other: wide end piece
    double      spawnTime;                                // ms
};

// A text that rises from a world position and fades.
struct FloatingText
{
    uint8_t     active;
    D3DXVECTOR3 position;
    float       rise;                                     // decreases by 2 x g_FrameStep each frame
    double      spare;                                    // cleared with the record
    char        text[kFloatingTextLength];                // "None" when cleared
    D3DXCOLOR   colour;                                   // alpha is the remaining life
};

class CGUI
{
public:
    CGUI();    // the font pointers null; nothing is allocated
    ~CGUI();   // deletes the fonts, never the textures

    // Device resources and resets.
    void LoadResources();
    void DeleteGUI();
    void Reset();                 // entering the game or the editor, leaving spectator mode
    void CloseAllWindows();       // force-closes every window and clears menuScreen
    void RecentreWindows();       // after a change of resolution or full-screen mode

    // The frame.
    void UpdateFrame();
    void ProcessMouseInput();
    void UpdateWindowControls(int window);
    void RenderControl(int width, int kind, int state, int alpha, float value, int window,
                       int control, float x, float y);

    // Keyboard entry from the window procedure.
    void HandleKeyDown(UINT virtualKey);
    void HandleTextEntryChar(char character);

    // Game flow.
    void OpenMenuWindow(int windowId, float x, float y);          // x and y are ignored; callers pass -1
    void PerformMenuAction(int action, int value, int extra);     // actions outside 1..163 do nothing

    IDirect3DTexture9* textures[kGUITextureSlots] = {};

    CD3DFont* textFont;           // "Verdana" 7 bold
    CD3DFont* titleFont;          // "Arial" 7
    CD3DFont* impactFont;         // "Impact", scaled with the screen
    CD3DFont* messageFont;        // "Century Gothic" 16 bold
    CD3DFont* smallBoldFont;      // "Arial" 9 bold
    CD3DFont* verdana11Font;      // "Verdana" 11 bold
    CD3DFont* italicFont;         // "Palatino Linotype" 12 italic
    CD3DFont* hudFont;            // "Arial" bold, scaled with the screen
    CD3DFont* labelFont;          // "Century Gothic" bold, scaled, 8..15

    char    logText[kGUILogTextLength] = {};
    char    logLines[kGUILogLines][kGUILogLineLength] = {};
    char    ticker[kGUITickerLength] = {};
    float   tickerPos = 0.0f;
    int32_t logTextLength = 0;
    double  lastTickerStep = 0.0;
    int32_t logLineIndex = 0;

    uint8_t draggingWindow = 0;
    float   lastMouseX = 0.0f, lastMouseY = 0.0f;
    float   mouseDeltaX = 0.0f, mouseDeltaY = 0.0f;

    uint8_t     selecting = 0;
    uint8_t     selectingSpare = 0;                       // cleared with selecting
    D3DXVECTOR2 selectStartScreen;
    D3DXVECTOR3 selectStartWorld;
    D3DXVECTOR3 cursorWorld;                              // the world point under the cursor, 5000 units out
    int32_t     selectFlags = 0;

    CGUIWindow windows[kMaxGUIWindows] = {};
    int32_t    zOrder[kMaxGUIWindows] = {};               // open windows, topmost last; -1 beyond openCount
    int32_t    openCount = 0;
    uint8_t    menuScreen = 0;                            // the windows own the mouse as a menu screen

    int32_t     lineVertexCount = 0;
    BasicVertex lineVertices[kGUILineVertices] = {};

    FloatingText floatingTexts[kGUIFloatingTexts] = {};

    char    noticeText[kGUINoticeLength] = {};
    int32_t noticeValues[4] = {};
    float   noticeFade = 0.0f;

    int32_t windowUnderCursor = -1;                       // position in zOrder, -1 none

    D3DXVECTOR3 pickPoint;
    D3DXVECTOR3 pickPointAtClick;
    D3DXVECTOR3 lastClickWorld;
    int32_t     pickEntity = 0;
    int32_t     pickResult = 0;
    int32_t     pickExtra = 0;
};

// The focused control (the text entry being typed into, the slider being
// dragged), or null. The window procedure drops chat characters while one
// has the focus.
extern CGUIControl* activeControl;

// The game's GUI, a member of the engine object (program/Globals.cpp).
extern CGUI g_GUI;
