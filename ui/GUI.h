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

#include <cstddef>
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
const int kGUITickerVisible = 40;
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
const int kGUITextureWindowFrame = 2;          // "windowreskin1.tga", the window-frame atlas
const int kGUITextureCursor = 8;               // "Cursor.tga"
const int kGUITextureSpectatorBorder = 69;     // "Spectator_Border.tga"
const int kGUITextureMessageBox = 83;          // the ten "messageBox_*" pieces, in their load order
const int kGUITextureDefaultAvatar = 109;      // "Default_Avatar.tga"
const int kGUILoadedTextures = 120;            // slots 0..119 are filled by LoadResources
// The three render targets of the projective-texture code; DeleteGUI leaves them.
const int kGUITextureFirstRenderTarget = 415;
const int kGUIRenderTargetSlots = 3;

const int kGUITypedTextLength = 190;   // typed into a text entry or the chat line
const int kGUIFontCount = 9;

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

    // Windows (ui/GUIWindows.cpp). SpawnWindow returns the slot, or -1 when
    // the title is open already (that window comes to the front) or no slot
    // is free. AddControl and AddListItem refuse, with a log line, a 33rd
    // control and an item outside 0..19; FindControlByName answers -1 when
    // no control has the text.
    int  SpawnWindow(int width, int height, const char* title, int frameStyle);
    bool AddControl(int window, int initialState, const char* text, float x, float y, int width, int kind,
                    float value, float extra, int actionId);
    bool AddListItem(int window, int item, const char* text);
    int  FindControlByName(int window, const char* text) const;
    void CloseWindow(int slot, bool force);
    void BringWindowToFront(int slot);
    bool IsTopmostWindow(int slot) const;
    int  TopmostWindow() const;                                  // the slot, -1 with no window open
    bool IsCursorOverWindow();
    bool IsPointOutsideWindows(float x, float y) const;
    bool IsWindowTitleUsed(const char* title) const;
    void RenderWindows();

    // Screen texts (ui/ScreenMessages.cpp).
    void AddLogLine(const char* text);
    void ClearFloatingTexts();
    void AddFloatingText(const char* text, float x, float y, float z, float red, float green, float blue,
                         float alpha);
    void UpdateFloatingTexts();
    void SetNotice(const char* text, int a, int b, int c, int d);
    void AddDebugLine(float x1, float y1, float z1, float x2, float y2, float z2, float red, float green,
                      float blue, float alpha);
    void RenderDebugLines();
    void RenderScreenMessage(int pass);
    void RenderHealthBars(bool skip);                             // ui/HealthBars.cpp; empties the debug lines

    // Game flow.
    void OpenMenuWindow(int windowId, float x, float y);          // x and y are ignored; callers pass -1
    void PerformMenuAction(int action, int value, int extra);     // actions outside 1..163 do nothing

    // The 512 x 512 minimap of the terrain (ui/MiniMap.cpp).
    void GenerateMiniMapTexture(bool save, int renderType, bool beginScene);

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

// Times (engine ms) that gate the controls' input: the last GUI mouse click,
// the last drop-down or list choice, the last click on a main-menu panel.
extern double lastClickTime;
extern double lastListTime;
extern double lastPanelClickTime;
extern uint8_t g_bCaretVisible;
extern double g_dLastPickMs;            // the mouse pass's last world picking
extern double g_dMouseIgnoredUntilMs;   // a restored or closed tab makes the mouse pass wait until then    // the text entry's blinking caret, toggled by drawing

// Copies a text into a GUI buffer of `size` bytes, cut to fit, with each
// "%%" reduced to one "%". The text is never used as a format.
void CopyGUIText(char* out, size_t size, const char* text);

// The game's GUI, a member of the engine object (program/Globals.cpp).
extern CGUI g_GUI;
