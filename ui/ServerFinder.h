// ui/ServerFinder.h
//
// The server finder: the panel of the "Server Finder" window, a table of up
// to 64 game servers in six columns (name, address, ping, players, gameplay
// mode, map) with a scroll bar. Its "Search Only For LAN Games" box chooses
// the source: while it is clear the rows are rebuilt on every pass from the
// master server's list, keeping the servers whose "Ping" rule is at most
// gv_max_server_ping_cutoff (a server without the rule reads -1 and is
// listed); while it is ticked they are the servers that answered the
// local-network search. Changing the box empties the rows and runs menu
// action 30 (a new list).
//
// The row under the cursor is the hovered row, a click makes a row the
// selected one. Both are remembered by address and port, so a rebuild that
// reorders the rows keeps them on the same servers, and "Join Selected
// Server" (menu action 31) joins only the server the player chose, or none
// when it has left the list. Rows past the fourteenth are reached by
// dragging the scroll thumb, which shifts the rows with it.
//
// The window's pass runs UpdateInput with the window's top-left corner;
// its drawing runs DrawSprites and DrawTexts with the panel's position.
//
// Threads: main thread only.
#pragma once

#include "ui/ServerListRow.h"

#include <cstdint>

class CGUI;
struct CGUIWindow;

const int kServerScrollRange = 230;     // the thumb's travel, pixels
const int kServerThumbLength = 100;
const int kServerVisibleRows = 14;
const int kServerRowPitch = 23;

class CServerFinder
{
public:
    void UpdateInput(CGUI& gui, CGUIWindow& window, int panel);
    void DrawSprites(float x, float y, int alpha) const;
    void DrawTexts(CGUI& gui, float x, float y, int alpha) const;

    // The rebuilds of one pass, from the master list or the LAN answers.
    void RebuildFromMasterList(double now);
    void RebuildFromLanReplies(double now);
    void EmptyRows();
    // A click on row `row`: it becomes the selected one.
    void ChooseRow(int row);
    // Menu action 30's first step: the first row becomes the selected one.
    void ResetSelection();
    // The rows' upward shift in pixels for the thumb's place.
    int  RowShift() const;
    // The selected row when it is a filled row below the count and still
    // the server the player chose; false otherwise.
    bool GetSelectedRow(ServerListRow* out) const;
    // The hovered row when it is below the count.
    bool GetHoveredRow(ServerListRow* out) const;

    ServerListRow rows[kServerListRows] = {};
    int32_t serverRowCount = 0;
    int32_t hoveredServer = -1;
    int32_t previousHoveredServer = -1;
    int32_t selectedServer = 0;
    int32_t previousSelectedServer = 0;
    int32_t serverListScroll = 0;               // 0..kServerScrollRange
    int32_t thumbLength = kServerThumbLength;
    uint8_t serverScrollDragging = 0;
    uint8_t internetSearch = 0;                 // 1 while the LAN box is clear
    uint8_t previousInternetSearch = 0;

private:
    struct RowKey
    {
        bool    set = false;
        char    address[kServerRowAddressLength] = {};
        int32_t port = 0;
    };
    void Remember(RowKey& key, int row);
    int  FindRow(const RowKey& key) const;
    void FollowKeys();
    void UpdateScrollBar(CGUI& gui, CGUIWindow& window, int panel, float x, float y, float cx, float cy,
                         bool held);
    void UpdateHover(float x, float y, float cx, float cy, bool held);

    RowKey m_Selected;
    RowKey m_Hovered;
};

extern CServerFinder g_ServerFinder;
