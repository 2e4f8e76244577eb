/*
 * Drives the online windows' panels from the GUI's two control passes. UpdateOnlinePanel routes a
 * control's input step by its panel kind. RenderOnlinePanel draws the same kind in a sprite stage,
 * wrapped in the engine sprite's Begin and End, and then a text stage. SendMasterLogin hands the
 * typed name and password to the master link and opens the status window; UpdateConnectionStatus
 * then polls the shared login-state byte and moves on to the lobby, the failure window or back to
 * the log-in. File statics carry state across frames: the last name and notice, the Who's Online
 * thumb and drag, and whether the news picture was refused.
 */
#include "ui/OnlinePanels.h"

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "engine/Package.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXSprite.h"
#include "platform/d3d9/ImageFile.h"
#include "platform/system/RegularFile.h"
#include "ui/ChatInput.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/HUDDrawing.h"
#include "ui/MenuWindows.h"
#include "ui/OnlineServices.h"
#include "ui/ServerFinder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// This file is read twice: once whole for the size checks, then by the package loader for the
// texture.
const char kNewsPicturePath[] = "data\\cache\\tempnews.jpg";
// Set to 1 only by an accepted log-in and to 0 on a failed or unreachable one; lobby texts also
// need local-network play off.
uint8_t g_MasterLoggedIn = 0;
uint8_t g_MasterLoginFlag = 0;
uint8_t g_ServerBrowserFlag = 0;

namespace
{
    const D3DCOLOR kOpaqueWhite = D3DCOLOR_ARGB(255, 255, 255, 255);
    const D3DCOLOR kColourKey = 0xFFFF00FF;   // opaque magenta becomes clear, as every GUI picture

    // A news picture already refused stays refused (one log line) until
    // the slot is cleared.
    bool s_NewsRefused = false;

    // Keeps fade alphas in the byte range that D3DCOLOR_ARGB packs: 300 gives 255 and -5 gives 0.
    int Clamp255(int alpha) { return alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha); }

    // With no state byte supplied, the log-in reads as pending for good, so the status window just
    // waits.
    uint8_t LoginState() { return g_OnlineServices.m_pLoginState ? *g_OnlineServices.m_pLoginState : kLoginPending; }

    // Writes are dropped when no byte is supplied.
    void SetLoginState(uint8_t state)
    {
        if (g_OnlineServices.m_pLoginState)
            *g_OnlineServices.m_pLoginState = state;
    }

    // Windows are found by this exact title, so it must match the log-in window's title character
    // for character.
    const char kLoginTitle[] = "Master Server Login";

    // The name last handed to the log-in and why the last log-in did not
    // reach the master ("" when it did), shown when the log-in window is
    // opened again.
    char s_LastLoginName[kGUITextLength] = {};
    char s_LoginNotice[kGUITextLength] = {};

    // Slots are scanned from 0, so when two open windows share the title the lower slot is
    // returned; -1 means none is open.
    int FindOpenWindow(const CGUI& gui, const char* title)
    {
        for (int slot = 0; slot < kMaxGUIWindows; ++slot)
            if (gui.windows[slot].openState != 0 && strcmp(gui.windows[slot].title, title) == 0)
                return slot;
        return -1;
    }

    // An unreached master is not a refused password: the player goes back
    // to the log-in window he left, his name filled in, with the reason.
    void ReturnToLogin(CGUI& gui)
    {
        g_Console.Printf("Master Server - not reached; back to the log-in");
        std::snprintf(s_LoginNotice, sizeof(s_LoginNotice), "The master server could not be reached.");
        // All windows are closed first so that the log-in window is the only one open; its slot is
        // then found by title to put back the remembered name.
        gui.CloseAllWindows();
        gui.OpenMenuWindow(MENU_WINDOW_MASTER_LOGIN, -1.0f, -1.0f);
        const int slot = FindOpenWindow(gui, kLoginTitle);
        if (slot >= 0)
            std::snprintf(gui.windows[slot].controls[kLoginNameControl].text, kGUITextLength, "%s", s_LastLoginName);
        gui.menuScreen = 1;
        g_MasterLoggedIn = 0;
    }

    // Polled on each input step of the status panel; a pending state does nothing. Failed and
    // unreachable states are reset to pending before the window change, so a later poll does not
    // act on the same answer twice. The accepted state is not reset here.
    void UpdateConnectionStatus(CGUI& gui)
    {
        if (LoginState() == kLoginAccepted)
        {
            g_Console.Printf("Login Accepted");
            g_MasterLoggedIn = 1;
            gui.CloseAllWindows();
            gui.OpenMenuWindow(MENU_WINDOW_LOBBY_HEADER, -1.0f, -1.0f);
            gui.OpenMenuWindow(MENU_WINDOW_NEWS, -1.0f, -1.0f);
            g_FadeAlpha = 1.0f;
            if (g_OnlineServices.m_pfnReleaseMenuRobots)
                g_OnlineServices.m_pfnReleaseMenuRobots();
        }
        else if (LoginState() == kLoginFailed)
        {
            SetLoginState(kLoginPending);
            gui.CloseAllWindows();
            gui.OpenMenuWindow(MENU_WINDOW_LOGIN_FAILED, -1.0f, -1.0f);
            gui.menuScreen = 1;
            g_MasterLoggedIn = 0;
        }
        else if (LoginState() == kLoginUnreachable)
        {
            SetLoginState(kLoginPending);
            ReturnToLogin(gui);
        }
    }

    IDirect3DTexture9* Picture(const char* fileName) { return HUDGUIPicture(fileName); }

    const float kWhosOnlineNameWidth = 105.0f;   // left of the scroll-bar picture
    const float kWhosOnlineRowStep = 17.0f;
    const float kLobbyChatLineStep = 14.0f;

    // A missing local-network byte counts as off, so only the master log-in flag decides.
    bool IsLoggedInLobby()
    {
        const bool lan = g_OnlineServices.m_pLocalNetworkPlay && *g_OnlineServices.m_pLocalNetworkPlay != 0;
        return g_MasterLoggedIn && !lan;
    }

    // A text with a dark copy one pixel down and right, readable over the scene.
    void ShadowedText(CD3DFont* font, float x, float y, int alpha, const char* text)
    {
        HUDText(font, x + 1, y + 1, D3DCOLOR_ARGB(Clamp255(alpha), 0, 0, 0), text);
        HUDText(font, x, y, D3DCOLOR_ARGB(Clamp255(alpha), 255, 255, 255), text);
    }

    // The name cut, at its end, to what fits left of the scroll bar.
    void FitName(CD3DFont* font, const char* name, char* out, size_t size)
    {
        std::snprintf(out, size, "%s", name);
        // Drops one character from the end at a time until the measured width is at most 105 px,
        // stopping at one character even if that still does not fit. A name measured at 120 px
        // loses trailing characters until it measures 105 px or less.
        for (size_t length = strlen(out); length > 1; out[--length] = '\0')
        {
            int width = 0, height = 0;
            HUDMeasure(font, out, &width, &height);
            if (static_cast<float>(width) <= kWhosOnlineNameWidth)
                return;
        }
    }

    // "Who's Online" scrolls by its scroll-bar picture: drawn where the
    // window puts it while every name fits, it becomes the thumb over a
    // track the rows' height long once they do not, and dragging it moves
    // the first name shown in step with it.
    const float kWhosOnlineBarLeft = 120.0f;
    const float kWhosOnlineBarTop = 26.0f;
    const float kWhosOnlineBarWidth = 16.0f;     // the picture's size
    const float kWhosOnlineBarLength = 128.0f;
    // 14 rows of 17 px plus 4 gives a 242 px track.
    const float kWhosOnlineTrackLength = 4.0f + kWhosOnlineRowStep * kWhosOnlineRows;
    // 242 - 128 leaves 114 px of thumb travel: offset 0 shows the first name and 114 shows the
    // last page.
    const int   kWhosOnlineTravel = static_cast<int>(kWhosOnlineTrackLength - kWhosOnlineBarLength);

    struct WhosOnlineScroll
    {
        int  offset = 0;   // the thumb's travel, 0..kWhosOnlineTravel
        bool dragging = false;
    };
    // Kept across frames; UpdateWhosOnlineScroll sets the offset back to 0 whenever the list fits.
    WhosOnlineScroll s_WhosOnlineScroll;

    // Zero unless both the count and the name entries are present, so no row asks for a name that
    // cannot be read.
    int WhosOnlineCount()
    {
        const OnlineServices& s = g_OnlineServices;
        return s.m_pfnOnlinePlayerCount && s.m_pfnOnlinePlayerName ? s.m_pfnOnlinePlayerCount() : 0;
    }

    // Maps the thumb's share of its travel onto the rows that do not fit, rounded to nearest. With
    // 24 names there are 10 hidden rows; offset 57 of 114 gives 0.5 × 10 + 0.5 = 5.5, so row 5
    // comes first, and offset 114 shows rows 10 to 23.
    int WhosOnlineFirstRow(int count)
    {
        if (count <= kWhosOnlineRows)
            return 0;
        const float share = static_cast<float>(s_WhosOnlineScroll.offset) / static_cast<float>(kWhosOnlineTravel);
        return static_cast<int>(share * static_cast<float>(count - kWhosOnlineRows) + 0.5f);
    }

    // A drag starts only while the button is held with the cursor over the thumb at its current
    // offset. Once started, it follows the mouse even off the thumb until release, or until the
    // list fits again, which also resets the offset.
    void UpdateWhosOnlineScroll(CGUI& gui, CGUIWindow& window, int panel)
    {
        WhosOnlineScroll& scroll = s_WhosOnlineScroll;
        const bool        held = g_GUIFrameServices.m_pfnIsLeftButtonHeld();
        if (WhosOnlineCount() <= kWhosOnlineRows || !held)
        {
            scroll.dragging = false;
            if (WhosOnlineCount() <= kWhosOnlineRows)
                scroll.offset = 0;
            return;
        }
        POINT cursor = { 0, 0 };
        g_GUIFrameServices.m_pfnGetCursor(&cursor);
        const float left = window.x + kWhosOnlineBarLeft;
        const float top = window.y + kWhosOnlineBarTop + static_cast<float>(scroll.offset);
        const float cx = static_cast<float>(cursor.x), cy = static_cast<float>(cursor.y);
        if (scroll.dragging || (cx >= left && cx < left + kWhosOnlineBarWidth && cy >= top &&
                                cy < top + kWhosOnlineBarLength))
        {
            scroll.dragging = true;
            // Moves by the frame's vertical mouse delta rather than to the cursor, clamped to the
            // track: at offset 110 a delta of +10 stops at 114.
            scroll.offset = std::clamp(scroll.offset + static_cast<int>(gui.mouseDeltaY), 0, kWhosOnlineTravel);
            activeControl = &window.controls[panel];   // held off the window, the drag starts no selection
        }
    }

    // With a short list the picture sits at its fixed place with no track. With a long one, a dark
    // 242 px track is drawn first and the picture moves down by the offset as the thumb. The hit
    // test in UpdateWhosOnlineScroll uses the same left and top constants, so changing one moves
    // both.
    void WhosOnlineBar(int alpha, float x, float y)
    {
        float top = y + kWhosOnlineBarTop;
        if (WhosOnlineCount() > kWhosOnlineRows)
        {
            HUDBox(x + kWhosOnlineBarLeft, top, kWhosOnlineBarWidth, kWhosOnlineTrackLength,
                   D3DCOLOR_ARGB(Clamp255(alpha), 30, 30, 34));
            top += static_cast<float>(s_WhosOnlineScroll.offset);
        }
        HUDPicture(Picture("WhoIsOnlineScrollBar.tga"), x + kWhosOnlineBarLeft, top, 1.0f, 1.0f,
                   D3DCOLOR_ARGB(Clamp255(alpha), 255, 255, 255));
    }

    // Names start 30 px below the window top, one per 17 px, from the scroll-derived first row;
    // the loop stops at the list's end, so the last page can be short.
    void WhosOnlineTexts(CGUI& gui, int alpha, float x, float y)
    {
        const int count = WhosOnlineCount();
        if (count <= 0)
        {
            ShadowedText(gui.textFont, x + 10, y + 30, alpha, "Nobody online");
            return;
        }
        const int first = WhosOnlineFirstRow(count);
        for (int row = 0; row < kWhosOnlineRows && first + row < count; ++row)
        {
            // A longer name is cut to this buffer before FitName measures it.
            char name[64];
            FitName(gui.textFont, g_OnlineServices.m_pfnOnlinePlayerName(first + row), name, sizeof(name));
            ShadowedText(gui.textFont, x + 10, y + 30 + kWhosOnlineRowStep * static_cast<float>(row), alpha, name);
        }
    }

    // The newest chat lines stand above the input line (or how to open it)
    // at the screen's foot: the lobby header is centred, so its own y would
    // put them below the screen.
    void LobbyChatTexts(CGUI& gui, int alpha, float x)
    {
        if (!IsLoggedInLobby())
            return;
        // Positions come from the screen height, not from y. The input line sits 56 px above the
        // bottom, and chat line i (0 the newest) sits 10 + 14 × (i + 1) px above it, so the newest
        // is 24 px higher and the sixth is 94 px higher.
        const float H = static_cast<float>(GetHUDScreen().H);
        const float inputTop = H - 56;
        // Room for the typed chat plus the "<Say>: " prefix; snprintf cuts anything longer.
        char        line[kChatInputLength + 16];
        if (chatInputOpen)
            std::snprintf(line, sizeof(line), "<Say>: %s", chatInput);
        else
            std::snprintf(line, sizeof(line), "Press 'Y' to chat in the lobby");
        ShadowedText(gui.textFont, x + 19, inputTop, alpha, line);
        for (int i = 0; i < kLobbyChatLines && g_OnlineServices.m_pfnChatLine; ++i)
        {
            const char* text = g_OnlineServices.m_pfnChatLine(i);
            // Null or empty lines are skipped but keep their place, because each position comes
            // from its index.
            if (text != nullptr && text[0] != '\0')
                ShadowedText(gui.textFont, x + 19, inputTop - 10 - kLobbyChatLineStep * static_cast<float>(i + 1),
                             alpha, text);
        }
    }

    // The red notice is set by ReturnToLogin and cleared by a sent log-in or by
    // ForgetTypedPassword.
    void LoginLabels(CGUI& gui, int alpha, float x, float y)
    {
        ShadowedText(gui.textFont, x + 20, y + 30, alpha, "Account Name");
        ShadowedText(gui.textFont, x + 20, y + 75, alpha, "Password");
        if (s_LoginNotice[0] != '\0')
            HUDText(gui.textFont, x + 20, y + 150, D3DCOLOR_ARGB(Clamp255(alpha), 255, 90, 90), s_LoginNotice);
    }

    // Cleared through a volatile pointer, so that the store is not left out.
    void WipeEntry(CGUIControl& control)
    {
        volatile char* text = control.text;
        for (size_t i = 0; i < sizeof(control.text); ++i)
            text[i] = '\0';
        // Caret, scroll and entered flag are reset too, so the emptied entry keeps no caret past
        // its end and does not trigger another send.
        control.caret = 0;
        control.scroll = 0;
        control.entered = 0;
    }

    void LobbyBar(CGUI& gui, int alpha, float x, float y)
    {
        float s = 1.0f;
        if (chatInputOpen)
        {
            char line[kChatInputLength + 16];
            std::snprintf(line, sizeof(line), "<Say>: %s", chatInput);
            int width = 0, height = 0;
            HUDMeasure(gui.verdana11Font, line, &width, &height);
            s = 1.1f * static_cast<float>(width) / 158.0f;
        }
        const float H = static_cast<float>(GetHUDScreen().H);
        HUDPicture(Picture("GlobalLobbyChatBackground.tga"), x + 19 - 8 * s, y + H - 62, s, 1.0f,
                   D3DCOLOR_ARGB(Clamp255(alpha), 20, 20, 20));
    }

    // Runs between the sprite's Begin and End. The news panel loads its picture from here, so
    // loading is tried every frame until it succeeds or is refused.
    void PanelSprites(CGUI& gui, int kind, int alpha, float x, float y)
    {
        switch (kind)
        {
        case PANEL_SERVER_FINDER: g_ServerFinder.DrawSprites(x, y, alpha); break;
        case PANEL_LOGIN_FAILED:
            HUDPicture(Picture("Warning.tga"), x + 29, y + 55, 0.75f, 0.75f,
                       D3DCOLOR_ARGB(Clamp255(alpha), 255, 255, 255));
            break;
        case PANEL_GLOBAL_LOBBY: LobbyBar(gui, alpha, x, y); break;
        case PANEL_WHOS_ONLINE: WhosOnlineBar(alpha, x, y); break;
        case PANEL_NEWS: LoadNewsPicture(gui); break;
        default: break;
        }
    }

    // Runs after End. The status and failure messages use the engine console font in opaque white,
    // without the fade alpha the other panels use.
    void PanelTexts(CGUI& gui, int kind, int alpha, float x, float y)
    {
        CD3DFont* console = g_Engine.m_D3D.m_pFont;
        switch (kind)
        {
        case PANEL_SERVER_FINDER: g_ServerFinder.DrawTexts(gui, x, y, alpha); break;
        case PANEL_CONNECTION_STATUS:
            HUDText(console, x + 25, y + 30, kOpaqueWhite, "Logging in to Master Server...");
            break;
        case PANEL_LOGIN_FAILED: HUDText(console, x + 25, y + 30, kOpaqueWhite, "Bad Username or Password"); break;
        case PANEL_GLOBAL_LOBBY: LobbyChatTexts(gui, alpha, x); break;
        case PANEL_WHOS_ONLINE: WhosOnlineTexts(gui, alpha, x, y); break;
        case PANEL_MASTER_LOGIN: LoginLabels(gui, alpha, x, y); break;
        default: break;
        }
    }

    // A regular file of bounded size whose picture is of bounded size.
    bool IsNewsPictureAcceptable()
    {
        std::vector<uint8_t> bytes;
        const sys::RegularFile status = sys::ReadRegularFile(kNewsPicturePath, kMaxNewsFileBytes, &bytes);
        if (status != sys::RegularFile::Ok)
        {
            g_Console.Printf("CGUI::News picture '%s' not shown: %s", kNewsPicturePath, sys::RegularFileRefusal(status));
            return false;
        }
        d3dx::ImageInfo info;
        const d3dx::ImageResult result = d3dx::ReadImageInfo(bytes.data(), bytes.size(), &info);
        if (result != d3dx::ImageResult::Ok || info.width <= 0 || info.height <= 0 || info.width > kMaxNewsSide ||
            info.height > kMaxNewsSide)
        {
            g_Console.Printf("CGUI::News picture '%s' not shown: %s (%d x %d)", kNewsPicturePath,
                             result != d3dx::ImageResult::Ok ? d3dx::ImageResultText(result) : "too large",
                             info.width, info.height);
            return false;
        }
        return true;
    }
}

// True for exactly the seven kinds of OnlinePanelKind.
bool IsOnlinePanelKind(int kind)
{
    return kind == PANEL_SERVER_FINDER || kind == PANEL_CONNECTION_STATUS || kind == PANEL_LOGIN_FAILED ||
           kind == PANEL_GLOBAL_LOBBY || kind == PANEL_WHOS_ONLINE || kind == PANEL_NEWS || kind == PANEL_MASTER_LOGIN;
}

// Out-of-range slot or control indexes are ignored. Only four kinds have an input step; the lobby,
// failure and news panels are only drawn.
void UpdateOnlinePanel(CGUI& gui, int slot, int control)
{
    if (slot < 0 || slot >= kMaxGUIWindows || control < 0 || control >= kMaxWindowControls)
        return;
    CGUIWindow& window = gui.windows[slot];
    switch (window.controls[control].kind)
    {
    case PANEL_SERVER_FINDER: g_ServerFinder.UpdateInput(gui, window, control); break;
    case PANEL_CONNECTION_STATUS: UpdateConnectionStatus(gui); break;
    case PANEL_WHOS_ONLINE:
        UpdateWhosOnlineScroll(gui, window, control);
        if (g_OnlineServices.m_pfnRequestOnlinePlayers)
            g_OnlineServices.m_pfnRequestOnlinePlayers();   // the link holds the requests apart
        break;
    case PANEL_MASTER_LOGIN:
        // Enter in the password entry sets its entered flag, and SendMasterLogin clears it at
        // once, so one Enter sends once.
        if (window.controls[kLoginPasswordControl].entered)
            SendMasterLogin(gui);
        break;
    default: break;
    }
}

// Pictures are batched before the texts are drawn, so texts land above them; without a sprite
// object the sprite stage still runs, unbatched.
void RenderOnlinePanel(CGUI& gui, int kind, int alpha, float x, float y)
{
    if (g_Engine.m_pSprite)
        g_Engine.m_pSprite->Begin(0);
    PanelSprites(gui, kind, alpha, x, y);
    if (g_Engine.m_pSprite)
        g_Engine.m_pSprite->End();
    PanelTexts(gui, kind, alpha, x, y);
}

// Does nothing while a texture is loaded or after a refusal. A failed texture load also counts as
// a refusal, so neither the checks nor the load are retried until ReleaseNewsPicture.
void LoadNewsPicture(CGUI& gui)
{
    if (gui.textures[kGUITextureNews] || s_NewsRefused)
        return;
    if (!IsNewsPictureAcceptable())
    {
        s_NewsRefused = true;
        return;
    }
    if (!g_Engine.m_Package.LoadTexture(kNewsPicturePath, &gui.textures[kGUITextureNews], 1, D3DPOOL_MANAGED,
                                        kColourKey))
        s_NewsRefused = true;
}

// Clearing the refusal makes the next news frame check and load the file anew.
void ReleaseNewsPicture(CGUI& gui)
{
    if (gui.textures[kGUITextureNews])
    {
        gui.textures[kGUITextureNews]->Release();
        gui.textures[kGUITextureNews] = nullptr;
    }
    s_NewsRefused = false;
}

// The order matters. The entered flag is cleared before any early return, so a refused Enter does
// not repeat every step. Empty fields keep the typed password, while a missing send entry wipes
// it.
bool SendMasterLogin(CGUI& gui)
{
    const int slot = FindOpenWindow(gui, kLoginTitle);
    if (slot < 0)
        return false;
    CGUIControl& name = gui.windows[slot].controls[kLoginNameControl];
    CGUIControl& password = gui.windows[slot].controls[kLoginPasswordControl];
    password.entered = 0;
    if (name.text[0] == '\0' || password.text[0] == '\0')
    {
        g_Console.Printf("Master Server - log-in needs an account name and a password");
        return false;
    }
    if (!g_OnlineServices.m_pfnSendLogin)
    {
        g_Console.Printf("Master Server - log-in is not available");
        WipeEntry(password);
        return false;
    }
    // Pending is set before the send, so an answer the link writes during the call is not
    // overwritten, and an old accept or failure is not acted on.
    SetLoginState(kLoginPending);
    std::snprintf(s_LastLoginName, sizeof(s_LastLoginName), "%s", name.text);
    s_LoginNotice[0] = '\0';
    if (g_OnlineServices.m_pOnlineMenusOpen)
        *g_OnlineServices.m_pOnlineMenusOpen = 1;   // the master link runs only in the online menus
    // The log-in is for the master, so local-network play is turned off; this also lets
    // IsLoggedInLobby show the lobby once accepted.
    if (g_OnlineServices.m_pLocalNetworkPlay)
        *g_OnlineServices.m_pLocalNetworkPlay = 0;
    g_OnlineServices.m_pfnSendLogin(name.text, password.text);
    // The password leaves the entry as soon as it has been handed over.
    WipeEntry(password);
    activeControl = nullptr;   // the focused entry goes with its window; the chat key needs no focus
    gui.CloseAllWindows();
    gui.OpenMenuWindow(MENU_WINDOW_CONNECTION_STATUS, -1.0f, -1.0f);
    gui.menuScreen = 1;
    return true;
}

// Unlike a send, this keeps the remembered name; only the notice and the typed password go.
void ForgetTypedPassword(CGUI& gui)
{
    s_LoginNotice[0] = '\0';   // the online menus are left: the next log-in starts afresh
    const int slot = FindOpenWindow(gui, kLoginTitle);
    if (slot >= 0)
        WipeEntry(gui.windows[slot].controls[kLoginPasswordControl]);
}
