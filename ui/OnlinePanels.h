// ui/OnlinePanels.h
//
// The panels of the online windows and how the GUI's control passes reach
// them: the server finder (ui/ServerFinder.h), "Connection Status" (which
// waits for the master login's answer and moves to the lobby and "News", or
// to "Login Failed!"), "Login Failed!", the global lobby bar (the chat
// background that grows with the typed line), "Who's Online" and "News"
// (the picture the network layer downloads to "data\cache\tempnews.jpg").
//
// The lobby's texts: "Who's Online" lists the names the master server gave
// (asked for again while the window is the topmost; kWhosOnlineRows at once,
// the rest reached by dragging its scroll-bar picture), and the lobby bar shows
// the newest chat lines above its background with the chat input line (or
// the key that opens it) on it, while the player is logged in to the master
// server. Every name and chat line is drawn as data, never as a format.
//
// "Master Server Login" (window 88, panel kind 90) takes an account name and
// a masked password; "Log In" (or Enter in the password) hands both to the
// master link's challenge-response log-in, empties the password entry at
// once and shows "Connection Status". It is opened with window 41 (which has
// no window of its own) by menu action 66 and by "Try Again" (action 75);
// the server finder's "Global Lobby" button runs action 66. When the master
// cannot be reached (the link's state kLoginUnreachable, after its time-out)
// "Connection Status" gives way to the log-in window again, the name filled
// in and "The master server could not be reached." under its buttons.
//
// The news picture is decoded only from a regular file of at most
// kMaxNewsFileBytes whose picture is at most kMaxNewsSide pixels each way;
// anything else leaves the panel without a picture and writes one log line
// until the slot is cleared again (ReleaseNewsPicture).
//
// Threads: main thread only.
#pragma once

#include <cstdint>

class CGUI;

enum OnlinePanelKind : int32_t
{
    PANEL_SERVER_FINDER     = 38,
    PANEL_CONNECTION_STATUS = 39,
    PANEL_LOGIN_FAILED      = 40,
    PANEL_GLOBAL_LOBBY      = 41,
    PANEL_WHOS_ONLINE       = 43,
    PANEL_NEWS              = 44,
    PANEL_MASTER_LOGIN      = 90,
};

// The log-in window and its action ("Log In").
const int MENU_WINDOW_MASTER_LOGIN      = 88;   // past the numbered windows 0..86 (and 87, none)
const int MENU_ACTION_SEND_MASTER_LOGIN = 170;
const int kLoginNameControl             = 1;
const int kLoginPasswordControl         = 2;
const int kLobbyChatLines               = 6;    // chat lines above the lobby bar
const int kWhosOnlineRows               = 14;   // names in "Who's Online" at once

const int      kGUITextureNews   = 414;     // the news picture's run-time slot
const uint64_t kMaxNewsFileBytes = 4u << 20;
const int      kMaxNewsSide      = 2048;
extern const char kNewsPicturePath[];       // "data\cache\tempnews.jpg"

// The player is logged in to the master server; set by the accepted login.
extern uint8_t g_MasterLoggedIn;
// The master login is asked for (the server browser was entered).
extern uint8_t g_MasterLoginFlag;
// The server browser was entered and the online menus not yet left: the
// news ticker runs only then.
extern uint8_t g_ServerBrowserFlag;

bool IsOnlinePanelKind(int kind);
// The control passes' share: the panel's input step in the topmost window,
// and its drawing in two stages (sprites, then texts).
void UpdateOnlinePanel(CGUI& gui, int slot, int control);
void RenderOnlinePanel(CGUI& gui, int kind, int alpha, float x, float y);

// The news picture: loaded by the news panel while its slot is empty,
// released and cleared when the server browser is entered.
void LoadNewsPicture(CGUI& gui);
void ReleaseNewsPicture(CGUI& gui);

// "Log In": the typed name and password to the master link; the password
// entry is emptied. False, with a log line, when the window is not open or
// a field is empty.
bool SendMasterLogin(CGUI& gui);
// Empties the log-in window's password entry, if the window is open, and
// forgets the last log-in's failure notice.
void ForgetTypedPassword(CGUI& gui);

// The online menu actions (30, 31, 33, 65, 66, 68, 73, 75, 170, and 69..72,
// 79 and 82..85 that open windows); false for any other: the web site and
// the gang symbol's upload and conversion belong to the program.
bool PerformOnlineMenuAction(CGUI& gui, int action, int value);
