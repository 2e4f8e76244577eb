/*
 * Draws the strategy view's order panel on the left edge and the command tabs at the bottom right.
 * It turns the mouse into a chosen order and, for area orders, a dragged ground rectangle.
 * RenderGangOrderPanel runs once per pass: pass 0 resizes the panel, draws its back and buttons,
 * and handles ground input only when no button is under the cursor. Every pass then draws the
 * cursor text, with the box on pass 0 and the words on later passes. The pending order, hover,
 * drag state, area half-sizes, panel scale and alpha, and tab selection are globals kept between
 * frames, and the layout scales from a 1024 by 768 reference.
 */
#include "ui/GangOrderPanel.h"

#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/GameHUDServices.h"
#include "ui/HUDDrawing.h"
#include "ui/StrategyServices.h"
#include "ui/StrategyView.h"
#include "world/WorldPicking.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The order being placed, or -1. It is set by a button click and cleared by a right click or once
// the order is given.
int32_t     g_iGangOrder = -1;
int32_t     g_iGangOrderHover = -1;
uint8_t     g_bGangAreaDrag = 0;
D3DXVECTOR3 g_vGangAreaStart(0.0f, 0.0f, 0.0f);
// Half extents of the dragged area along x and z, kept within 10..200.
float       g_fGangAreaHalf[2] = { 10.0f, 10.0f };
// Scale moves within 0.5..1 and alpha within 150..255, both driven by GrowOrShrink.
float       g_fGangPanelScale = 0.5f;
int32_t     g_iGangPanelAlpha = 150;
int32_t     g_iSelectedCommandTab = -1;
int32_t     g_iHoveredCommandTab = -1;

namespace
{
    // Help shows while a button is hovered; the title and hint show while the order is being
    // placed.
    struct Order
    {
        const char* help;
        const char* title;
        const char* hint;
    };

    // Indexed by the order number held in g_iGangOrder.
    const Order kOrders[kGangOrders] = {
        { "Waypoints (CTRL-W)\nOrder gangster(s) to move to an area through\nuser-specified waypoints.", "Move Here",
          "Left click on location." },
        { "Rush (CTRL-R)\nOrder gangster(s) to run to a location,\nignoring enemies on the way.", "Rush Here",
          "Left click on location." },
        { "Attack (CTRL-A)\nOrder gangster(s) to attack a target\nuntil it is down.", "Attack",
          "Left click on target." },
        { "Intimidate (CTRL-I)\nOrder gangster(s) to lean on a business\nuntil it pays for protection.",
          "Intimidate Business", "Left click on a business that has a basement." },
        { "Extort (CTRL-E)\nOrder gangster(s) to collect protection money\nfrom every business in an area.",
          "Extort Area", "Left click, hold button, and drag to select area." },
        { "Bomb (CTRL-B)\nOrder a gangster to plant a bomb\nat a location.", "Plant Bomb", "Left click on location." },
        { "Enter Vehicle (CTRL-V)\nOrder gangster(s) to get into\na vehicle.", "Enter Vehicle",
          "Left click on vehicle." },
        { "Patrol Area (CTRL-P)\nOrder gangster(s) to walk an area\nand watch for trouble.", "Patrol Area",
          "Left click, hold button, and drag to select area" },
        { "Defend (CTRL-D)\nOrder gangster(s) to hold an area\nagainst anyone who comes.", "Defend Area",
          "Left click, hold button, and drag to select area" },
        { "Sell Drugs (CTRL-S)\nOrder gangster(s) to deal to the civilians\nof an area.", "Sell Drugs in Area",
          "Left click, hold button, and drag to select area" },
        { "Follow (CTRL-F)\nOrder gangster(s) to stay close\nto a target.", "Follow", "Left click on target" },
        { "Rob (CTRL-O)\nOrder gangster(s) to rob a target\nof its cash.", "Rob", "Left click on target" },
    };

    const uint8_t kGangRgb[3][3] = { { 96, 161, 221 }, { 222, 198, 98 }, { 77, 234, 127 } };
    // For 1100 ms after an order click the panel does not grow. Ground input waits 300 ms after
    // that click, and an area drag is given once it is older than 700 ms.
    const double  kOrderQuietMs = 1100.0;
    const double  kDragDelayMs = 300.0;
    const double  kDragEndMs = 700.0;

    double  g_dLastOrderClickMs = -1.0e9;
    double  g_dAreaDragStartMs = 0.0;
    uint8_t g_bTabLocked = 0;

    // Per-frame input: screen size, its ratio to 1024 by 768, the cursor and both button states.
    struct Screen
    {
        float  W, H, sx, sy;
        POINT  cursor;
        bool   left;
        bool   right;
    };

    Screen ReadScreen()
    {
        const HUDScreen hud = GetHUDScreen();
        Screen s = { static_cast<float>(hud.W), static_cast<float>(hud.H), hud.W / 1024.0f, hud.H / 768.0f, { 0, 0 },
                     g_GUIFrameServices.m_pfnIsLeftButtonHeld(), g_GameHUDServices.m_pfnIsRightButtonHeld() };
        g_GUIFrameServices.m_pfnGetCursor(&s.cursor);
        return s;
    }

    bool In(const POINT& c, float x, float y, float w, float h)
    {
        return c.x >= x && c.x < x + w && c.y >= y && c.y < y + h;
    }

    // The panel is centred vertically, with half its 512 reference height above the middle.
    float PanelTop(const Screen& s) { return s.H / 2.0f - 256.0f * s.sy * g_fGangPanelScale; }

    // Four buttons per column, spaced 72 by 84 reference units. Order 5 is column 1, row 1, at x
    // 80 and 172 below the panel top before scaling.
    void ButtonPlace(const Screen& s, int order, float* x, float* y)
    {
        const int column = order / 4, row = order % 4;
        *x = (8.0f + column * 72.0f) * s.sx * g_fGangPanelScale;
        *y = PanelTop(s) + (88.0f + row * 84.0f) * s.sy * g_fGangPanelScale;
    }

    // Each call steps scale by 0.1 and alpha by 30 toward full (1.0 and 255) while the cursor is
    // over the button area, no order is pending and the quiet time has passed. Otherwise both step
    // back toward 0.5 and 150. From small, alpha reaches 255 in four frames and scale reaches 1.0
    // in about five.
    void GrowOrShrink(const Screen& s, double now)
    {
        const float k = g_fGangPanelScale;
        const bool over = In(s.cursor, 0.0f, PanelTop(s) + 80.0f * s.sy * k, 230.0f * s.sx * k, 343.0f * s.sy * k);
        if (over && g_iGangOrder == -1 && now - g_dLastOrderClickMs > kOrderQuietMs)
        {
            g_iGangPanelAlpha = std::min(255, g_iGangPanelAlpha + 30);
            g_fGangPanelScale = std::min(1.0f, g_fGangPanelScale + 0.1f);
        }
        else
        {
            g_iGangPanelAlpha = std::max(150, g_iGangPanelAlpha - 30);
            g_fGangPanelScale = std::max(0.5f, g_fGangPanelScale - 0.1f);
        }
    }

    // Buttons respond only at alpha 255, so a panel that is still growing ignores them. Boxes draw
    // only when units are selected, but hover is always recorded so the cursor text can ask for a
    // selection. A held left button picks the order and stamps the click time. The return value
    // tells the caller to skip ground input.
    bool HandleButtons(const Screen& s, double now)
    {
        g_iGangOrderHover = -1;
        if (g_iGangPanelAlpha != 255)
            return false;
        const bool gangsters = CountSelectedUnits() > 0;
        const float w = 64.0f * s.sx * g_fGangPanelScale, h = 84.0f * s.sy * g_fGangPanelScale;
        for (int order = 0; order < kGangOrders; ++order)
        {
            float x = 0.0f, y = 0.0f;
            ButtonPlace(s, order, &x, &y);
            if (gangsters)
                HUDBox(x, y, w - 2.0f, h - 2.0f, order == g_iGangOrder ? 0xFFC8A040 : 0xC0404848);
            if (!In(s.cursor, x, y, w, h))
                continue;
            g_iGangOrderHover = order;
            if (gangsters && s.left)
            {
                g_iGangOrder = order;
                g_dLastOrderClickMs = now;
            }
        }
        return g_iGangOrderHover != -1;
    }

    // Logs the order index, then clears the order and any drag.
    void GiveOrder(double now)
    {
        g_Engine.m_Console.Printf("Order - %d", g_iGangOrder);
        g_iGangOrder = -1;
        g_bGangAreaDrag = 0;
        (void)now;
    }

    // A right button cancels. The left button must still be held more than 300 ms after choosing,
    // so the picking click is not read as a ground click. A point order is given at once. An area
    // order starts a drag at the picked ground point, then resizes on each later held frame. After
    // release, the area order is given once the drag is more than 700 ms old.
    void HandleGround(const Screen& s, double now)
    {
        if (s.right)
        {
            g_iGangOrder = -1;
            g_bGangAreaDrag = 0;
            return;
        }
        if (g_iGangOrder == -1)
            return;
        if (!s.left || now - g_dLastOrderClickMs <= kDragDelayMs)
        {
            if (g_bGangAreaDrag && now - g_dAreaDragStartMs > kDragEndMs)
                GiveOrder(now);
            return;
        }
        if (!IsAreaOrder(g_iGangOrder))
            return GiveOrder(now);
        const D3DXVECTOR3 point = g_CursorPick.m_vPoint;
        if (!g_bGangAreaDrag)
        {
            g_bGangAreaDrag = 1;
            g_vGangAreaStart = point;
            g_dAreaDragStartMs = now;
            return;
        }
        // Half-size is twice the distance moved on each axis, clamped: 30 units gives 60, and 3
        // units gives 10.
        g_fGangAreaHalf[0] = GangAreaHalfSize(std::fabs(point.x - g_vGangAreaStart.x));
        g_fGangAreaHalf[1] = GangAreaHalfSize(std::fabs(point.z - g_vGangAreaStart.z));
    }

    // Priority runs from the building under the cursor, to the pending order's title and hint, to
    // a red prompt when a button is hovered with nothing selected, to the hovered order's help.
    // Otherwise no text is shown.
    void CursorText(CGUI& gui, const Screen& s, int pass)
    {
        char text[512];
        D3DCOLOR colour = 0xFFFFFFFF;
        const int32_t building = g_GameHUDServices.m_pfnBuildingUnderCursor();
        if (building >= 0)
            snprintf(text, sizeof(text), "%s",
                     TerritoryText(g_StrategyServices.m_pfnTerritoryOwnerAt(building),
                                   g_StrategyServices.m_pfnLocalGang(), g_StrategyServices.m_pfnHasBasement(building),
                                   &colour));
        else if (g_iGangOrder >= 0 && g_iGangOrder < kGangOrders)
            snprintf(text, sizeof(text), "%s\n%s", kOrders[g_iGangOrder].title, kOrders[g_iGangOrder].hint);
        else if (CountSelectedUnits() == 0 && g_iGangOrderHover >= 0)
        {
            snprintf(text, sizeof(text), "%s", "Select some gangsters before giving an order.");
            colour = 0xFFFF2D2D;
        }
        else if (g_iGangOrderHover >= 0)
            snprintf(text, sizeof(text), "%s", kOrders[g_iGangOrderHover].help);
        else
            return;
        const float x = static_cast<float>(s.cursor.x), y = static_cast<float>(s.cursor.y);
        // Pass 0 draws only the backing box, sized to the text, so the shadow and words from later
        // passes land on top of it.
        if (pass == 0)
        {
            int w = 0, h = 0;
            HUDMeasure(gui.textFont, text, &w, &h);
            HUDBox(x + 18.0f, y + 23.0f, w + 4.0f, h + 4.0f, 0xAA1E1E1E);
            return;
        }
        HUDText(gui.textFont, x + 21.0f, y + 26.0f, 0xFF000000, text);
        HUDText(gui.textFont, x + 20.0f, y + 25.0f, colour, text);
    }
}

float GangAreaHalfSize(float distance)
{
    return std::clamp(distance * 2.0f, 10.0f, 200.0f);
}

// The orders whose placement uses the area drag instead of a single click.
bool IsAreaOrder(int32_t order)
{
    return order == 3 || order == 4 || order == 7 || order == 8 || order == 9;
}

// The owner indexes the gang colours only once it is known to be a gang
// that has one.
const char* TerritoryText(int32_t owner, int32_t localGang, bool basement, D3DCOLOR* colour)
{
    *colour = 0xFFFFFFFF;
    // A basement message takes priority over ownership. The colour stays white unless the owner is
    // gang 0, 1 or 2.
    if (basement)
        return "Right-Click to order gangsters\ninto this building's basement.";
    if (owner < 0)
        return "Unclaimed territory!\n  Move a gangster near this business \n  to bring it under your control.";
    if (owner < 3)
        *colour = D3DCOLOR_ARGB(255, kGangRgb[owner][0], kGangRgb[owner][1], kGangRgb[owner][2]);
    if (owner == localGang)
        return "Your gang currently controls this territory.\n0 Building(s) in territory.\n$1000 waiting to be collected.";
    return "Your gang doesn't control this territory.";
}

void RenderGangOrderPanel(CGUI& gui, int pass)
{
    const Screen s = ReadScreen();
    const double now = GetTimerTime();
    if (pass == 0)
    {
        GrowOrShrink(s, now);
        const float k = g_fGangPanelScale;
        HUDBox(0.0f, PanelTop(s), 230.0f * s.sx * k, 512.0f * s.sy * k, D3DCOLOR_ARGB(g_iGangPanelAlpha, 34, 38, 44));
        if (!HandleButtons(s, now))
            HandleGround(s, now);
    }
    CursorText(gui, s, pass);
}

// The tabs sit along the bottom right, 70.4 by 37 units scaled by width alone. A held left click
// over a tab selects it unless g_bTabLocked is set. A held click outside the block five tab-widths
// wide and 179 tall clears the selection. The selected tab draws gold and the hovered one grey.
void RenderCommandTabs(CGUI& gui)
{
    const Screen s = ReadScreen();
    const float k = s.W / 1024.0f;
    const float w = 70.4f * k, h = 37.0f * k, top = s.H - 179.0f * k + 1.0f;
    g_iHoveredCommandTab = -1;
    for (int tab = 0; tab < kCommandTabs; ++tab)
    {
        const float x = s.W - 365.0f * k + w * tab;
        if (!In(s.cursor, x, top, w, h))
            continue;
        g_iHoveredCommandTab = tab;
        if (s.left && !g_bTabLocked)
            g_iSelectedCommandTab = tab;
    }
    if (s.left && g_iHoveredCommandTab == -1 && !In(s.cursor, s.W - 365.0f * k, top, 5.0f * w, 179.0f * k))
        g_iSelectedCommandTab = -1;
    for (int tab = 0; tab < kCommandTabs; ++tab)
    {
        const float x = s.W - 365.0f * k + w * tab;
        if (tab == g_iSelectedCommandTab)
            HUDBox(x, top, w - 2.0f, h, 0xF0C8A040);
        else if (tab == g_iHoveredCommandTab)
            HUDBox(x, top, w - 2.0f, h, 0xC0808890);
    }
    (void)gui;
}
