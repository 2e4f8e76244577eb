/*
 * Shows the server finder's table of servers and handles its mouse input. Each UpdateInput pass
 * reads the cursor and button, resets the list when the LAN box changes, moves the scroll thumb,
 * and updates the hovered and selected rows. It then refills the rows from either the master list
 * or the LAN replies. A refill only resets the count and overwrites rows, then FollowKeys re-finds
 * the hovered and selected rows by address and port. RowShift turns the thumb's place into one
 * pixel offset that the hit test and both draw methods subtract, so boxes, texts and hover areas
 * stay aligned.
 */
#include "ui/ServerFinder.h"

#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/HUDDrawing.h"
#include "ui/MenuActions.h"
#include "ui/MenuPanelState.h"
#include "ui/OnlineServices.h"
#include "ui/ViewportClip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CServerFinder g_ServerFinder;

namespace
{
    // Control indices into the window: 0 is the LAN check box, 2 is the join button; kDisabled is
    // the state written to that button while the list is empty.
    const int    kLanBox = 0;
    const int    kJoinButton = 2;
    const int    kDisabled = 2;
    // Minimum gap between two hover sounds, so sweeping the cursor over many rows plays at most
    // one cue per 80 ms.
    const double kHoverCueMs = 80.0;
    const int    kShownNameLength = 45;

    bool Inside(float px, float py, float left, float top, float width, float height)
    {
        // All four edges are inclusive, so a point exactly on the right or bottom edge counts as
        // inside.
        return px >= left && px <= left + width && py >= top && py <= top + height;
    }

    // Box states 1 and 3 both count as ticked.
    bool IsChecked(const CGUIControl& box) { return box.state == 1 || box.state == 3; }

    int Alpha(int alpha) { return std::clamp(alpha, 0, 255); }

    // Centred on (c, b) as measured in the text font, drawn in `font` with
    // a black copy one pixel right and down first.
    void ColumnText(CGUI& gui, CD3DFont* font, float c, float b, int alpha, D3DCOLOR colour, const char* text)
    {
        int width = 0, height = 0;
        HUDMeasure(gui.textFont, text, &width, &height);
        // Integer halving rounds odd widths down: a text 45 pixels wide starts at c - 22.
        const float left = c - static_cast<float>(width / 2);
        const float top = b - static_cast<float>(height / 2);
        HUDShadowedText(font, left, top, D3DCOLOR_ARGB(Alpha(alpha), 0, 0, 0), colour, text);
    }
}

// ------------------------------------------------------------------ the rows

void CServerFinder::EmptyRows()
{
    // Only the count is reset; old row contents stay until overwritten, and every reader stops at
    // serverRowCount.
    serverRowCount = 0;
}

void CServerFinder::RebuildFromMasterList(double now)
{
    serverRowCount = 0;
    // A missing count function gives zero servers, so the list stays empty.
    const int servers = g_OnlineServices.m_pfnMasterServerCount ? g_OnlineServices.m_pfnMasterServerCount() : 0;
    // Filling stops at kServerListRows; servers dropped by the ping filter take no row.
    for (int server = 0; server < servers && serverRowCount < kServerListRows; ++server)
    {
        bool isInt = true;
        const int32_t ping = g_OnlineServices.m_Rules.m_pfnRuleInt(server, "Ping", &isInt);
        // The row is kept when ping is at most the cutoff: with a cutoff of 150, ping 150 is
        // listed and 151 is skipped.
        if (static_cast<float>(ping) > gv_max_server_ping_cutoff)
            continue;
        FillServerListRow(rows[serverRowCount++], g_OnlineServices.m_Rules, server, now);
    }
    // Runs after the refill so the hovered and selected indices point at the same servers in the
    // new order.
    FollowKeys();
}

void CServerFinder::RebuildFromLanReplies(double now)
{
    serverRowCount = 0;
    const int replies = g_OnlineServices.m_pfnLanServerCount ? g_OnlineServices.m_pfnLanServerCount() : 0;
    for (int index = 0; index < replies && serverRowCount < kServerListRows; ++index)
    {
        LanServerReply reply = {};
        // A reply that cannot be fetched takes no row, so the filled rows stay contiguous.
        if (g_OnlineServices.m_pfnGetLanServer(index, &reply))
            FillLanServerListRow(rows[serverRowCount++], reply, now);
    }
    FollowKeys();
}

void CServerFinder::ResetSelection()
{
    // Clearing the selected key makes GetSelectedRow accept whatever row 0 holds without an
    // address check, and stops FollowKeys from moving the selection.
    selectedServer = 0;
    previousSelectedServer = 0;
    m_Selected.set = false;
}

int CServerFinder::RowShift() const
{
    // With 14 rows or fewer everything fits, so the thumb does not move the rows.
    if (serverRowCount <= kServerVisibleRows)
        return 0;
    // Example: 30 rows with the thumb at 115 gives share 0.5 of (30 - 14) * 23 = 368, a shift of
    // 184 pixels.
    const float share = static_cast<float>(std::clamp(serverListScroll, 0, kServerScrollRange)) /
                        static_cast<float>(kServerScrollRange);
    return static_cast<int>(share * static_cast<float>((serverRowCount - kServerVisibleRows) * kServerRowPitch));
}

bool CServerFinder::GetSelectedRow(ServerListRow* out) const
{
    if (selectedServer < 0 || selectedServer >= serverRowCount || selectedServer >= kServerListRows)
        return false;
    const ServerListRow& row = rows[selectedServer];
    // When the followed server has left the list, FollowKeys has already set the index to -1,
    // which the range test above rejects.
    if (!IsServerRowFilled(row) || (m_Selected.set && !IsSameServer(row, m_Selected.address, m_Selected.port)))
        return false;
    *out = row;
    return true;
}

bool CServerFinder::GetHoveredRow(ServerListRow* out) const
{
    if (hoveredServer < 0 || hoveredServer >= serverRowCount || hoveredServer >= kServerListRows)
        return false;
    *out = rows[hoveredServer];
    return true;
}

void CServerFinder::Remember(RowKey& key, int row)
{
    // Any index outside the filled rows, such as -1 when the cursor is off the list, clears the
    // key.
    key.set = row >= 0 && row < serverRowCount;
    if (!key.set)
        return;
    std::snprintf(key.address, sizeof(key.address), "%s", rows[row].address);
    key.port = rows[row].port;
}

int CServerFinder::FindRow(const RowKey& key) const
{
    // Linear search; if two rows share an address and port, the first one wins.
    for (int row = 0; row < serverRowCount; ++row)
        if (IsSameServer(rows[row], key.address, key.port))
            return row;
    return -1;
}

// After a rebuild the hovered and the selected row follow their servers.
void CServerFinder::FollowKeys()
{
    if (m_Selected.set)
        selectedServer = FindRow(m_Selected);
    if (m_Hovered.set)
        hoveredServer = FindRow(m_Hovered);
}

// ------------------------------------------------------------------ input

void CServerFinder::UpdateScrollBar(CGUI& gui, CGUIWindow& window, int panel, float x, float y, float cx,
                                    float cy, bool held)
{
    thumbLength = kServerThumbLength;
    // The thumb's hit area is 10 pixels wide at x + 555, and its top moves down with
    // serverListScroll.
    const bool onThumb = Inside(cx, cy, x + 555, y + 95 + static_cast<float>(serverListScroll), 10,
                                static_cast<float>(thumbLength));
    // Once a drag starts, it continues while the button is held, even after the cursor leaves the
    // thumb.
    if (held && (onThumb || serverScrollDragging))
    {
        serverScrollDragging = 1;
        // The thumb follows the mouse's vertical movement, clamped to the track: at 220, a move of
        // +25 stops at 230.
        serverListScroll = std::clamp(serverListScroll + static_cast<int>(gui.mouseDeltaY), 0, kServerScrollRange);
        activeControl = &window.controls[panel];
    }
    else if (!held)
        serverScrollDragging = 0;
}

void CServerFinder::UpdateHover(float x, float y, float cx, float cy, bool held)
{
    const float shift = static_cast<float>(RowShift());
    int hovered = -1;
    // Rows are 18 pixels tall on a 23-pixel pitch, so the 5-pixel gaps between rows hover nothing.
    if (Inside(cx, cy, x + 8, y + 105, 543, 340))
        for (int row = 0; row < serverRowCount && hovered < 0; ++row)
            if (Inside(cx, cy, x + 1, y + 104 + static_cast<float>(kServerRowPitch * row) - shift, 543, 18))
                hovered = row;
    // The sound plays only when the cursor enters a different row, not when it leaves the list.
    if (hovered >= 0 && hovered != hoveredServer)
    {
        const double now = GetTimerTime();
        if (now - mainMenuCueTime > kHoverCueMs)
        {
            mainMenuCueTime = now;
            g_Engine.m_XAudio.PlayCue("MainMenuButtonChange");
        }
    }
    previousHoveredServer = hoveredServer;
    hoveredServer = hovered;
    Remember(m_Hovered, hovered);
    // Holding the button over a row selects it on every pass; during a thumb drag this method is
    // not called at all.
    if (held && hovered >= 0)
        ChooseRow(hovered);
}

void CServerFinder::ChooseRow(int row)
{
    if (row < 0 || row >= serverRowCount)
        return;
    previousSelectedServer = selectedServer;
    selectedServer = row;
    Remember(m_Selected, row);
}

void CServerFinder::UpdateInput(CGUI& gui, CGUIWindow& window, int panel)
{
    // Indices 0 and 2 are read below, so fewer than three controls skips the whole pass.
    if (window.controlCount <= kJoinButton)
        return;
    POINT cursor = { 0, 0 };
    g_GUIFrameServices.m_pfnGetCursor(&cursor);
    const bool held = g_GUIFrameServices.m_pfnIsLeftButtonHeld();
    const float cx = static_cast<float>(cursor.x), cy = static_cast<float>(cursor.y);
    internetSearch = IsChecked(window.controls[kLanBox]) ? 0 : 1;
    // previousInternetSearch starts at 0, so with the box clear the first pass already counts as a
    // change and asks for a fresh list.
    if (internetSearch != previousInternetSearch)
    {
        previousInternetSearch = internetSearch;
        EmptyRows();
        if (g_OnlineServices.m_pfnClearMasterList)
            g_OnlineServices.m_pfnClearMasterList();
        gui.PerformMenuAction(MENU_ACTION_REFRESH_SERVER_LIST, 0, 0);
    }
    // The scroll bar runs before hover, so a drag that starts this pass already suppresses
    // hovering and clicking.
    UpdateScrollBar(gui, window, panel, window.x, window.y, cx, cy, held);
    CGUIControl& join = window.controls[kJoinButton];
    // Only a disabled button is re-enabled; any other state of the button is left alone.
    if (serverRowCount == 0)
        join.state = kDisabled;
    else if (join.state == kDisabled)
        join.state = 0;
    if (!serverScrollDragging)
        UpdateHover(window.x, window.y, cx, cy, held);
    // Hover and selection above were computed on last pass's rows; their addresses were
    // remembered, so the rebuild's FollowKeys maps them onto the new rows.
    if (internetSearch)
        RebuildFromMasterList(GetTimerTime());
    else
        RebuildFromLanReplies(GetTimerTime());
}

// ------------------------------------------------------------------ drawing

void CServerFinder::DrawSprites(float x, float y, int alpha) const
{
    const int A = Alpha(alpha);
    const float scroll = static_cast<float>(serverListScroll);
    const float thumb = static_cast<float>(thumbLength);
    HUDBox(x, y, 558, 373, D3DCOLOR_ARGB(A, 45, 45, 45));
    HUDBox(x + 1, y + 1, 556, 15, D3DCOLOR_ARGB(A, 80, 80, 80));
    HUDBox(x + 546, y + 19, 12, 354, D3DCOLOR_ARGB(A, 90, 90, 90));
    // The thumb is drawn as a dark box with a lighter face on top, both 22 pixels longer than
    // thumbLength and moved by the scroll.
    HUDBox(x + 548, y + 21 + scroll, 11, thumb + 22, D3DCOLOR_ARGB(A, 20, 20, 20));
    HUDBox(x + 547, y + 22 + scroll, 10, thumb + 21, D3DCOLOR_ARGB(A, 150, 150, 150));
    HUDBox(x + 1, y + 18, 544, 15, D3DCOLOR_ARGB(Alpha(alpha - 20), 0, 0, 0));
    // One thin vertical rule between each pair of neighbouring headings.
    for (float rule : { 200.0f, 308.0f, 337.0f, 381.0f, 458.0f })
        HUDBox(x + rule, y + 20, 1, 11, D3DCOLOR_ARGB(A, 200, 200, 200));
    HUDBox(x + 1, y + 34, 544, 1, D3DCOLOR_ARGB(A, 255, 255, 255));
    ClipBox clip(x, y + 36, 558, 341);
    const float shift = static_cast<float>(RowShift());
    for (int row = 0; row < serverRowCount; ++row)
    {
        const int g = row == hoveredServer ? 70 : 50;
        // A hovered row is 20 brighter; a selected row adds a tint, e.g. selected and hovered
        // gives (134, 172, 172), selected alone (114, 152, 152).
        const D3DCOLOR colour = row == selectedServer ? D3DCOLOR_ARGB(Alpha(alpha - 25), g + 64, g + 102, g + 102)
                                                      : D3DCOLOR_ARGB(Alpha(alpha - 45), g, g, g);
        // Uses the same pitch and shift as the hit test, so each box lies under its hover area.
        HUDBox(x + 2, y + 37 + static_cast<float>(kServerRowPitch * row) - shift, 541, 18, colour);
    }
}

void CServerFinder::DrawTexts(CGUI& gui, float x, float y, int alpha) const
{
    const int A = Alpha(alpha);
    const D3DCOLOR heading = D3DCOLOR_ARGB(A, 230, 230, 230);
    const D3DCOLOR white = D3DCOLOR_ARGB(A, 255, 255, 255);
    struct Heading { const char* text; float left; };
    static const Heading kHeadings[] = { { "Server Name", 68 }, { "IP Address", 235 }, { "Ping", 313 },
                                         { "Players", 344 }, { "Gameplay Mode", 385 }, { "Current Map", 471 } };
    for (const Heading& h : kHeadings)
        HUDText(gui.textFont, x + h.left, y + 19, heading, h.text);
    char text[160];
    std::snprintf(text, sizeof(text), internetSearch ? "Showing Internet Servers (%d Found)"
                                                     : "Showing LAN Servers (%d Found)", serverRowCount);
    HUDText(gui.textFont, x + (internetSearch ? 186.0f : 196.0f), y + 1, white, text);
    ClipBox clip(x, y + 36, 558, 341);
    if (serverRowCount == 0)
        HUDText(g_Engine.m_D3D.m_pFont, x + 235, y + 195, D3DCOLOR_ARGB(255, 255, 255, 255), "NO SERVERS FOUND!");
    const float shift = static_cast<float>(RowShift());
    for (int index = 0; index < serverRowCount; ++index)
    {
        const ServerListRow& row = rows[index];
        // b is the vertical centre of the row's 18-pixel box (37 + 9).
        const float b = y + 46 + static_cast<float>(kServerRowPitch * index) - shift;
        // Internet rows show at most 45 characters of the name; LAN rows are numbered from 1
        // instead.
        if (internetSearch)
            std::snprintf(text, sizeof(text), "%.*s", kShownNameLength, row.name);
        else
            std::snprintf(text, sizeof(text), "LAN Game %d", index + 1);
        ColumnText(gui, gui.textFont, x + 100, b, alpha, white, text);
        std::snprintf(text, sizeof(text), "%s:%d", row.address, row.port);
        ColumnText(gui, gui.titleFont, x + 256, b, alpha, white, text);
        std::snprintf(text, sizeof(text), "%d", row.ping);
        ColumnText(gui, gui.titleFont, x + 323, b, alpha, D3DCOLOR_ARGB(A, 0, 255, 0), text);
        std::snprintf(text, sizeof(text), "%d / %d", row.players, row.maxPlayers);
        ColumnText(gui, gui.titleFont, x + 362, b, alpha, white, text);
        ColumnText(gui, gui.titleFont, x + 418, b, alpha, white, row.gameplayType);
        ColumnText(gui, gui.titleFont, x + 498, b, alpha, white, row.gameType);
    }
}
