/*
 * Runs the in-game shop and the notification overlays inside the two HUD passes.
 * RenderBuyMenuAndNotifications is called once per pass. It updates the level-up flag, lets the
 * strategy services draw their gameplay texts and slides the pop-up. Pass 0 then draws the pop-up
 * box, the menu's pictures and handles clicks; pass 1 draws the banner, the menu's texts and the
 * pop-up text. The menu's state lives in the g_iBuyMenu* globals: the tab picks a fixed item list
 * from BuyMenuItems, the item indexes into that list, and the paint indexes the vehicle's paint
 * colours. Purchases pass through ClickBuyButton's gap into BuySelectedItem, which sends a request
 * when connected and otherwise charges and equips through g_StrategyServices.
 */
#include "ui/BuyMenu.h"

#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/Ranks.h"
#include "engine/TextHelpers.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/GameHUDServices.h"
#include "ui/HUDDrawing.h"
#include "ui/Scoreboard.h"
#include "ui/ScreenMessages.h"
#include "ui/SpriteDrawing.h"
#include "ui/StrategyServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

uint8_t     g_bBuyMenuOpen = 0;
int32_t     g_iBuyMenuTab = BUY_TAB_WEAPONS;
int32_t     g_iBuyMenuItem = 0;
int32_t     g_iBuyMenuPaint = 0;
D3DXVECTOR2 g_vBuyMenuOrigin(0.0f, 0.0f);
double      g_dBuyMenuClosedMs = 0.0;
// Starts far in the past so that the first click passes the 250 ms gap and the button is not drawn
// pressed.
double      g_dLastBuyClickMs = -1.0e9;
double      g_dLastShopPurchaseMs = 0.0;
// x changes by -0.5 degrees (in radians) per unit of horizontal mouse delta while dragging in the
// view; y is clamped to -0.5..2. SelectTab resets both to (0, 1, 0).
D3DXVECTOR3 g_vItemViewAngles(0.0f, 1.0f, 0.0f);

uint8_t g_bLevelUpShowing = 0;

namespace
{
    // Each type table runs parallel to its distance table, index for index. BuyMenuItems
    // hard-codes the counts 9, 8 and 5, so the table lengths must stay equal to those counts.
    const int32_t kWeaponTypes[] = { 202, 204, 211, 216, 219, 208, 206, 213, 222 };
    const float   kWeaponDistances[] = { 2.0f, 2.25f, 2.25f, 3.0f, 3.75f, 5.0f, 4.5f, 4.0f, 5.5f };
    // The second vehicle's distance sits between its neighbours'.
    const int32_t kVehicleTypes[] = { 175, 176, 177, 178, 179, 180, 181, 182 };
    const float   kVehicleDistances[] = { 20.0f, 20.0f, 20.0f, 23.0f, 22.0f, 18.0f, 23.0f, 22.0f };
    const int32_t kDrugTypes[] = { 226, 227, 228, 229, 230 };
    const float   kDrugDistances[] = { 0.8f, 1.75f, 1.75f, 1.75f, 1.75f };

    // The pill bottle is the only drug sold offline, and it is charged this fixed price rather
    // than the entity price.
    const int32_t kPillBottle = 226;
    const int32_t kPillPrice = 250;
    const int32_t kFullHealth = 100;
    // Size of the stack buffers for paint colours, passed to the paint query as the most it may
    // write.
    const int     kMaxPaints = 16;
    // After a click the buy button is drawn 2 pixels down and right for this long.
    const double  kButtonPressedMs = 75.0;
    // Rows are 16 high on a 21 pitch, which leaves 5-pixel gaps that hit no row. For example, row
    // 2's box spans rowY + 42 to rowY + 58.
    const float   kRowPitch = 21.0f;
    const float   kRowHeight = 16.0f;
    const float   kDegreesToRadians = 3.14159265f / 180.0f;

    const char* const kShopAtlas = "spawnMenu_buttons_atlas.tga";

    struct Mouse
    {
        float x, y;
        bool  left;
    };

    // The screen, its scale s and the panel's top-left corner.
    struct Layout
    {
        HUDScreen screen;
        float     s, ox, oy;
    };

    D3DCOLOR Grey(int level, int alpha) { return D3DCOLOR_ARGB(alpha, level, level, level); }
    // Alpha 230 of 255 is about 90 percent. Components in 0..1 are scaled to 0..255, so 0.118
    // gives 30.
    D3DCOLOR Alpha90(float r, float g, float b)
    {
        return D3DCOLOR_ARGB(230, static_cast<int>(r * 255.0f), static_cast<int>(g * 255.0f), static_cast<int>(b * 255.0f));
    }

    // Hit boxes are half-open: the left and top edges are inside, the right and bottom edges
    // outside, so two touching boxes never both hit.
    bool Inside(const Mouse& m, float x, float y, float w, float h)
    {
        return m.x >= x && m.x < x + w && m.y >= y && m.y < y + h;
    }

    // The cursor and left button are polled each frame, so a held button reads as pressed on every
    // frame it stays down.
    Mouse ReadMouse()
    {
        POINT cursor = { 0, 0 };
        g_GUIFrameServices.m_pfnGetCursor(&cursor);
        return Mouse{ static_cast<float>(cursor.x), static_cast<float>(cursor.y),
                      g_GUIFrameServices.m_pfnIsLeftButtonHeld() };
    }

    // Centres the scaled 800 x 600 panel and, as a side effect, stores its corner in
    // g_vBuyMenuOrigin. With W 1920, H 1080 and s 1 the origin is (560, 240).
    Layout MenuLayout()
    {
        const HUDScreen screen = GetHUDScreen();
        const float s = screen.s;
        g_vBuyMenuOrigin = D3DXVECTOR2(screen.W / 2.0f - 400.0f * s, screen.H / 2.0f - 300.0f * s);
        return Layout{ screen, s, g_vBuyMenuOrigin.x, g_vBuyMenuOrigin.y };
    }

    void PlayCue(const char* name) { g_GameHUDServices.m_pfnPlayCue(name); }

    // Plays the refusal cue and prints the line to the console when one is given; a null line
    // prints nothing.
    void Refuse(const char* consoleLine)
    {
        PlayCue("Purchase_Invalid");
        if (consoleLine)
            g_Engine.m_Console.Printf("%s", consoleLine);
    }

    // A weapon is paid for only once its weapon row is known, so a type
    // without a row costs nothing and the held weapon stays.
    void BuyWeaponOffline(int32_t type, double now)
    {
        const int32_t row = g_StrategyServices.m_pfnWeaponRowOfType(type);
        const int32_t price = g_StrategyServices.m_pfnEntityPrice(type);
        ShopBuyer buyer = {};
        // The tests short-circuit in order, so cash is spent only after the row, the buyer and the
        // balance all pass. A failed spend also refuses.
        if (row < 0 || !g_StrategyServices.m_pfnGetBuyer(&buyer) || buyer.cash < price ||
            !g_StrategyServices.m_pfnSpendCash(price))
            return Refuse("Unable to purchase this weapon!");
        PlayCue("Purchase_Valid");
        // The held weapon is dropped before the new one is given, so the purchase replaces it.
        g_StrategyServices.m_pfnDropBuyerWeapon();
        g_StrategyServices.m_pfnGiveBuyerWeapon(row);
        // The player's cash is not on screen while the menu covers the HUD:
        // the log keeps what the purchase took and left.
        g_Engine.m_Console.Printf("CGUI::[Bought item %d for $%d; $%d left]", type, price, buyer.cash - price);
        CloseBuyMenu(now);
    }

    void BuyDrugOffline(int32_t type, double now)
    {
        // Any drug other than the pill bottle shows a message and refuses before anything is
        // charged.
        if (type != kPillBottle)
        {
            ShowScreenMessage("Buying and Selling Non-Painkiller Drugs coming in future Early Access Build!", 2500.0);
            return Refuse(nullptr);
        }
        ShopBuyer buyer = {};
        // If the buyer cannot be read, the full-health test is skipped and the second read below
        // refuses instead.
        if (g_StrategyServices.m_pfnGetBuyer(&buyer) && buyer.health >= kFullHealth)
        {
            ShowScreenMessage("You already have full health!", 1500.0);
            return Refuse(nullptr);
        }
        if (!g_StrategyServices.m_pfnGetBuyer(&buyer) || !g_StrategyServices.m_pfnSpendCash(kPillPrice))
            return Refuse("Unable to purchase this drug!");
        PlayCue("Pill_Bottle_Use");
        // Health is set to full outright, not raised by an amount.
        g_StrategyServices.m_pfnSetBuyerHealth(kFullHealth);
        ShowScreenMessage("Your health is now 100%%", 1500.0);
        CloseBuyMenu(now);
    }

    void BuySelectedItem(double now)
    {
        const int32_t type = SelectedBuyItem();
        if (type < 0)
            return Refuse("Buy this item not finished yet!");
        // Recorded before the branches, so it also marks requests sent online and offline attempts
        // that are then refused.
        g_dLastShopPurchaseMs = now;
        // Online, nothing is checked or charged here and the menu stays open; the server's answer
        // decides.
        if (g_GameHUDServices.m_pfnIsConnected())
            return g_StrategyServices.m_pfnSendBuyRequest(type);
        if (g_iBuyMenuTab == BUY_TAB_WEAPONS)
            return BuyWeaponOffline(type, now);
        // The server hands out no vehicles either, so offline the shop
        // refuses them before anything is charged.
        if (g_iBuyMenuTab == BUY_TAB_VEHICLES)
            return Refuse("Unable to purchase this vehicle!");
        BuyDrugOffline(type, now);
    }

    void SlidePopup()
    {
        // Alpha rises by half the frame step per call once the pop-up's duration has passed, and
        // falls before that, clamped to 0..1. Alpha 0 is fully up and 1 is slid away. With a frame
        // step of 0.1, going from 1 to 0 takes 20 calls.
        const double now = GetTimerTime();
        const float step = 0.5f * static_cast<float>(g_FrameStep);
        g_fPopupAlpha += now - g_dPopupStartMs >= g_dPopupDurationMs ? step : -step;
        g_fPopupAlpha = std::clamp(g_fPopupAlpha, 0.0f, 1.0f);
    }

    // The three-piece notification box: the halves of the picture with the
    // middle column stretched when the text is wider than the box.
    void DrawPopupBox(const HUDScreen& screen)
    {
        IDirect3DTexture9* box = HUDGUIPicture("notifBox[523x142].tga");
        // The picture's halves are 256 x 128 cells, so these factors stretch them to 523 x 142
        // times s (523 / 512 and 142 / 128).
        const float sx = 1.021484375f * screen.s, sy = 1.109375f * screen.s;
        // Uses the text width DrawPopupText stored in the previous frame's pass 1. With a width of
        // 600 and s 1, extra is 110: the box shifts left by 55 and the one-texel column stretches
        // to 110 pixels.
        const float extra = std::max(0.0f, static_cast<float>(g_iPopupTextWidth) - 490.0f * screen.s);
        const float half = 256.0f * sx;
        const float left = screen.W / 2.0f - half - extra / 2.0f;
        // Alpha 1 moves the box 230 pixels further down, off the bottom.
        const float top = screen.H - 225.0f * screen.s + 230.0f * g_fPopupAlpha;
        const D3DCOLOR tint = g_StrategyServices.m_pfnHUDTint();
        const RECT leftHalf = { 0, 0, 256, 128 }, column = { 256, 0, 257, 128 }, rightHalf = { 256, 0, 512, 128 };
        const D3DXVECTOR2 scale(sx, sy), stretch(extra, sy);
        const D3DXVECTOR2 a(left, top), b(left + half, top), c(left + half + extra, top);
        // A missing picture draws nothing; the values above are still computed.
        if (!box)
            return;
        g_Engine.DrawSprite(&scale, box, &leftHalf, nullptr, 0.0f, &a, tint);
        if (extra > 0.0f)
            g_Engine.DrawSprite(&stretch, box, &column, nullptr, 0.0f, &b, tint);
        g_Engine.DrawSprite(&scale, box, &rightHalf, nullptr, 0.0f, &c, tint);
    }

    void DrawPopupText(const CGUI& gui, const HUDScreen& screen)
    {
        // Only kinds 0, 1 and 5 have text; other kinds show the box alone.
        if (g_iPopupKind != 0 && g_iPopupKind != 1 && g_iPopupKind != 5)
            return;
        int tw = 0, th = 0;
        HUDMeasure(gui.hudFont, g_szPopupText, &tw, &th);
        // Stored for the next frame's box, which is drawn in pass 0 before this pass measures
        // again.
        g_iPopupTextWidth = tw;
        float y = screen.H - 153.0f * screen.s + 230.0f * g_fPopupAlpha - th / 2;
        if (g_iPopupKind == 1)
            y += 16.0f;
        const float x = screen.W / 2.0f - tw / 2;
        HUDShadowedText(gui.hudFont, x, y, 0xFF000000, 0xC8FFFFFF, g_szPopupText);
        // The green "+N XP" line is drawn only for positive values, centred 5 * s under the text.
        if (g_iPopupValue <= 0)
            return;
        char xp[32];
        snprintf(xp, sizeof(xp), "+%d XP", g_iPopupValue);
        int xw = 0, xh = 0;
        HUDMeasure(gui.hudFont, xp, &xw, &xh);
        HUDText(gui.hudFont, screen.W / 2.0f - xw / 2, y + th + 5.0f * screen.s, 0xC832FF32, xp);
    }

    // Draws a half-transparent shadow 2 pixels down and right, then the text, and reports the
    // line's height so the caller can stack the next line under it.
    void DrawCentredLine(const CGUI& gui, const HUDScreen& screen, float y, const char* text, int* height)
    {
        int w = 0, h = 0;
        HUDMeasure(gui.hudFont, text, &w, &h);
        const float x = screen.W / 2.0f - w / 2;
        HUDText(gui.hudFont, x + 2.0f, y + 2.0f, 0x80000000, text);
        HUDText(gui.hudFont, x, y, 0xEBFFFFFF, text);
        *height = h;
    }

    void DrawBannerTexts(const CGUI& gui, const HUDScreen& screen)
    {
        int height = 0;
        // The title sits a third of the way down minus 150 * s, and the text goes directly below
        // it by the title's measured height.
        const float top = screen.H / 3.0f - 150.0f * screen.s;
        DrawCentredLine(gui, screen, top, g_AchievementNotice.title, &height);
        DrawCentredLine(gui, screen, top + static_cast<float>(height), g_AchievementNotice.text, &height);
    }

    void SelectTab(int tab)
    {
        // Clicking the current tab keeps its selection. A new tab resets the item, the paint and
        // the view, so that indexes from the old list do not carry over.
        if (tab == g_iBuyMenuTab)
            return;
        g_iBuyMenuTab = tab;
        g_iBuyMenuItem = 0;
        g_iBuyMenuPaint = 0;
        g_vItemViewAngles = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    }

    // The panel's places, in screen pixels.
    struct Places
    {
        float closeX, closeY, closeSize;
        float tabX, tabY, tabW, tabH;
        float rowX, rowY, rowW;
        float viewX, viewY, viewW, viewH;
        float swatchX, swatchY, swatchSize;
        float textX, textY;
        float buyX, buyY, buyW, buyH;
    };

    // Everything is placed relative to the panel's corner. With s 1 and origin (560, 240), the
    // close box is at (1326, 242), 32 pixels square.
    Places PlacesOf(const Layout& l)
    {
        const float s = l.s;
        return Places{ l.ox + 766.0f * s, l.oy + 2.0f * s, 32.0f * s,
                       l.ox + 12.0f * s, l.oy + 36.0f, 150.0f * s, 40.0f * s,
                       l.ox + 20.0f * s, l.oy + 36.0f + 56.0f * s, 280.0f * s,
                       l.ox + 320.0f * s, l.oy + 92.0f * s, 460.0f * s, 420.0f * s,
                       l.ox + 330.0f * s, l.oy + 521.0f * s, 24.0f * s,
                       l.ox + 20.0f * s, l.oy + 300.0f * s,
                       l.ox + 115.0f * s, l.oy + 530.0f * s, 160.0f * s, 64.0f * s };
    }

    int CountPaints(int32_t type, D3DXCOLOR* paints)
    {
        // Returns how many colours were written into paints, for a buffer of kMaxPaints.
        return g_StrategyServices.m_pfnPaintColours(type, paints, kMaxPaints);
    }

    void HandleMenuInput(const Layout& l, const Places& p, const Mouse& m, double now)
    {
        // The first test that hits wins. Because the button is polled, this runs on every frame it
        // is held: a held drag keeps turning the view, and a held buy button repeats only as the
        // 250 ms gap allows.
        if (!m.left)
            return;
        if (Inside(m, p.closeX, p.closeY, p.closeSize, p.closeSize) ||
            !Inside(m, l.ox, l.oy, 800.0f * l.s, 600.0f * l.s))
            return CloseBuyMenu(now);
        // Only the usable tabs take clicks; the other two fall through to the tests below.
        for (int tab = 0; tab < kBuyMenuTabsInUse; ++tab)
            if (Inside(m, p.tabX + tab * (p.tabW + 4.0f), p.tabY, p.tabW, p.tabH))
                return SelectTab(tab);
        const int count = BuyMenuItems(g_iBuyMenuTab, nullptr, nullptr);
        for (int row = 0; row < count; ++row)
            if (Inside(m, p.rowX, p.rowY + row * kRowPitch, p.rowW, kRowHeight))
            {
                g_iBuyMenuItem = row;
                g_iBuyMenuPaint = 0;
                return;
            }
        if (Inside(m, p.viewX, p.viewY, p.viewW, p.viewH))
        {
            const CGUI& gui = g_Engine.m_GUI;
            // A delta of 10 turns the view by -5 degrees.
            g_vItemViewAngles.x += gui.mouseDeltaX * (-0.5f * kDegreesToRadians);
            g_vItemViewAngles.y = std::clamp(g_vItemViewAngles.y + gui.mouseDeltaY * 0.01f, -0.5f, 2.0f);
            return;
        }
        D3DXCOLOR paints[kMaxPaints];
        const int32_t type = SelectedBuyItem();
        // Swatches exist only on the vehicles tab with a valid item, so elsewhere this loop never
        // runs.
        const int paintCount = g_iBuyMenuTab == BUY_TAB_VEHICLES && type >= 0 ? CountPaints(type, paints) : 0;
        for (int paint = 0; paint < paintCount; ++paint)
            if (Inside(m, p.swatchX + paint * (p.swatchSize + 4.0f), p.swatchY, p.swatchSize, p.swatchSize))
                return void(g_iBuyMenuPaint = paint);
        if (Inside(m, p.buyX, p.buyY, p.buyW, p.buyH))
            ClickBuyButton(now);
    }

    int TabGrey(int tab, bool hovered)
    {
        // Unusable tabs stay dark at 55. The selected tab is 155 and the others 255; hovering
        // darkens by 55, so a hovered selected tab is 100.
        if (tab >= kBuyMenuTabsInUse)
            return 55;
        const int grey = tab == g_iBuyMenuTab ? 155 : 255;
        return hovered ? grey - 55 : grey;
    }

    // Draws all five tabs from atlas cells 160 apart, using 156 pixels of each. Without the atlas
    // it falls back to plain boxes at a third of the grey.
    void DrawTabs(const Places& p, const Mouse& m)
    {
        IDirect3DTexture9* atlas = HUDGUIPicture(kShopAtlas);
        for (int tab = 0; tab < kBuyMenuTabs; ++tab)
        {
            const float x = p.tabX + tab * (p.tabW + 4.0f);
            const int grey = TabGrey(tab, Inside(m, x, p.tabY, p.tabW, p.tabH));
            if (!atlas)
            {
                HUDBox(x, p.tabY, p.tabW, p.tabH, Grey(grey / 3, 230));
                continue;
            }
            const RECT cell = { tab * 160, 0, tab * 160 + 156, 64 };
            const D3DXVECTOR2 scale(p.tabW / 156.0f, p.tabH / 64.0f), at(x, p.tabY);
            g_Engine.DrawSprite(&scale, atlas, &cell, nullptr, 0.0f, &at, Grey(grey, 230));
        }
    }

    void DrawRows(const Places& p, const Mouse& m)
    {
        const int count = BuyMenuItems(g_iBuyMenuTab, nullptr, nullptr);
        for (int row = 0; row < count; ++row)
        {
            const float y = p.rowY + row * kRowPitch;
            // The selected row is lighter than the rest, and hovering overrides both with the
            // lightest grey.
            float grey = row == g_iBuyMenuItem ? 0.118f : 0.039f;
            if (Inside(m, p.rowX, y, p.rowW, kRowHeight))
                grey = 0.353f;
            HUDBox(p.rowX, y, p.rowW, kRowHeight, Alpha90(grey, grey, grey));
        }
    }

    // Returns the chosen paint for a vehicle when the paint index is within the colour count, and
    // white otherwise.
    D3DXCOLOR ItemTint(int32_t type)
    {
        D3DXCOLOR paints[kMaxPaints];
        const int count = g_iBuyMenuTab == BUY_TAB_VEHICLES ? CountPaints(type, paints) : 0;
        if (g_iBuyMenuPaint >= 0 && g_iBuyMenuPaint < count)
            return paints[g_iBuyMenuPaint];
        return D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
    }

    void DrawItemView(const Places& p, int32_t type)
    {
        HUDBox(p.viewX, p.viewY, p.viewW, p.viewH, 0xE6101010);
        const float* distances = nullptr;
        const int32_t* types = nullptr;
        const int count = BuyMenuItems(g_iBuyMenuTab, &types, &distances);
        // The dark backdrop is always drawn; the view is skipped when the item lies outside the
        // tab's list.
        if (type < 0 || g_iBuyMenuItem >= count)
            return;
        IDirect3DTexture9* view = g_StrategyServices.m_pfnRenderItemView(type, distances[g_iBuyMenuItem],
                                                                          g_vItemViewAngles, ItemTint(type));
        if (!view)
            return;
        D3DSURFACE_DESC desc = {};
        // A failed or zero-sized surface description draws nothing, which also keeps the division
        // below from dividing by zero.
        if (FAILED(view->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0)
            return;
        // Scales the whole rendered texture to fill the view box.
        HUDPicture(view, p.viewX, p.viewY, p.viewW / desc.Width, p.viewH / desc.Height, 0xFFFFFFFF);
    }

    void DrawSwatches(const Places& p, int32_t type)
    {
        D3DXCOLOR paints[kMaxPaints];
        const int count = g_iBuyMenuTab == BUY_TAB_VEHICLES && type >= 0 ? CountPaints(type, paints) : 0;
        for (int paint = 0; paint < count; ++paint)
        {
            const float x = p.swatchX + paint * (p.swatchSize + 4.0f);
            // Each swatch sits in a 2-pixel frame, white for the chosen paint. The swatch colour
            // is drawn fully opaque.
            const D3DCOLOR edge = paint == g_iBuyMenuPaint ? 0xFFFFFFFF : 0xFF505050;
            HUDBox(x - 2.0f, p.swatchY - 2.0f, p.swatchSize + 4.0f, p.swatchSize + 4.0f, edge);
            HUDBox(x, p.swatchY, p.swatchSize, p.swatchSize,
                   ColourFromFloats(paints[paint].r, paints[paint].g, paints[paint].b, 1.0f));
        }
    }

    void DrawBuyButton(const Places& p, const Mouse& m, int32_t type, double now)
    {
        IDirect3DTexture9* atlas = HUDGUIPicture(kShopAtlas);
        ShopBuyer buyer = {};
        const bool known = g_StrategyServices.m_pfnGetBuyer(&buyer);
        // The button greys only when the item is valid, the buyer is known and the price exceeds
        // the cash. Greying does not block the click; the purchase code checks the cash again.
        const bool short_ = type >= 0 && known && g_StrategyServices.m_pfnEntityPrice(type) > buyer.cash;
        D3DCOLOR colour = 0xFFFFFFFF;
        if (short_)
            colour = Grey(60, 255);
        else if (Inside(m, p.buyX, p.buyY, p.buyW, p.buyH))
            colour = D3DCOLOR_ARGB(255, 199, 219, 204);
        const float press = now - g_dLastBuyClickMs < kButtonPressedMs ? 2.0f : 0.0f;
        if (!atlas)
            return HUDBox(p.buyX + press, p.buyY + press, p.buyW, p.buyH, colour);
        const RECT cell = { 800, 0, 960, 64 };
        const D3DXVECTOR2 scale(p.buyW / 160.0f, p.buyH / 64.0f), at(p.buyX + press, p.buyY + press);
        g_Engine.DrawSprite(&scale, atlas, &cell, nullptr, 0.0f, &at, colour);
    }

    // Later draws land on top. The inner box sits 3 pixels inside the outer one, which leaves a
    // 3-pixel frame.
    void DrawPanelPictures(const Layout& l, const Places& p, const Mouse& m, double now)
    {
        const float w = 800.0f * l.s, h = 600.0f * l.s;
        HUDBox(l.ox, l.oy, w, h, 0xE6969696);
        HUDBox(l.ox + 3.0f, l.oy + 3.0f, w - 6.0f, h - 6.0f, 0xE6282828);
        const bool closeHovered = Inside(m, p.closeX, p.closeY, p.closeSize, p.closeSize);
        HUDBox(p.closeX, p.closeY, p.closeSize, p.closeSize,
               closeHovered ? Alpha90(0.78f, 0.78f, 0.78f) : Alpha90(0.4f, 0.4f, 0.4f));
        const int32_t type = SelectedBuyItem();
        DrawTabs(p, m);
        DrawRows(p, m);
        DrawItemView(p, type);
        DrawSwatches(p, type);
        DrawBuyButton(p, m, type, now);
    }

    void Describe(int32_t type, char* out, size_t size)
    {
        ShopWeaponInfo weapon = {};
        if (g_iBuyMenuTab == BUY_TAB_WEAPONS)
        {
            const int32_t row = g_StrategyServices.m_pfnWeaponRowOfType(type);
            if (row >= 0 && g_StrategyServices.m_pfnGetWeaponInfo(row, &weapon))
                snprintf(out, size, "Unlock Level: %d\nAmmunition Type: %s\nRounds per Magazine: %d",
                         weapon.unlockLevel + 1, weapon.calibre, weapon.magazine);
            else
                snprintf(out, size, "Unlock Level: %d", 1);
        }
        else if (g_iBuyMenuTab == BUY_TAB_VEHICLES)
            snprintf(out, size,
                     "Unlock Level: %d\nHorsepower: %d\nTop Speed: %d MPH\nMass: %d kg\nTransmission Gears: %d\nCapacity: %d",
                     1, 250, 70, 5000, 5, 1);
        else
            snprintf(out, size, "Unlock Level: %d\nPurpose: %s", 1,
                     type == kPillBottle ? "Heal your character. Buy to apply health."
                                         : "Re-sale for profit. Buy then sell to Civilians.");
    }

    // Drawn in pass 1, so the texts sit over pass 0's boxes. A null name from the services is
    // drawn as empty text.
    void DrawPanelTexts(const CGUI& gui, const Places& p)
    {
        HUDText(gui.textFont, p.closeX + p.closeSize / 2 - 3.0f, p.closeY + p.closeSize / 2 - 6.0f, 0xFFFFFFFF, "X");
        const int32_t* types = nullptr;
        const int count = BuyMenuItems(g_iBuyMenuTab, &types, nullptr);
        for (int row = 0; row < count; ++row)
        {
            const char* name = g_StrategyServices.m_pfnEntityName(types[row]);
            HUDText(gui.textFont, p.rowX + 4.0f, p.rowY + row * kRowPitch + 2.0f, 0xFFFFFFFF, name ? name : "");
        }
        const int32_t type = SelectedBuyItem();
        if (type < 0)
            return;
        ShopBuyer buyer = {};
        g_StrategyServices.m_pfnGetBuyer(&buyer);
        char text[512], price[64], cash[64];
        const char* name = g_StrategyServices.m_pfnEntityName(type);
        snprintf(price, sizeof(price), "Cost: %s", FormatCurrency(g_StrategyServices.m_pfnEntityPrice(type)));
        snprintf(cash, sizeof(cash), "%s Available Cash", FormatCurrency(buyer.cash));
        HUDText(gui.hudFont, p.textX, p.textY, 0xFFFFFFFF, name ? name : "");
        HUDText(gui.textFont, p.textX, p.textY + 36.0f, 0xFFFFFFFF, price);
        HUDText(gui.textFont, p.textX, p.textY + 52.0f, 0xFFFFFFFF, cash);
        Describe(type, text, sizeof(text));
        HUDText(gui.textFont, p.textX, p.textY + 76.0f, 0xFFC8C8C8, text);
    }

    void RenderBuyMenu(int pass)
    {
        // Nothing is drawn without an open menu and a controlled unit.
        if (!g_bBuyMenuOpen || !g_GameHUDServices.m_pfnHasControlledUnit())
            return;
        const Layout layout = MenuLayout();
        const Places places = PlacesOf(layout);
        const Mouse mouse = ReadMouse();
        const double now = GetTimerTime();
        // An out-of-range tab falls back to weapons before anything reads it.
        if (g_iBuyMenuTab < 0 || g_iBuyMenuTab >= kBuyMenuTabsInUse)
            g_iBuyMenuTab = BUY_TAB_WEAPONS;
        // Input is handled after pass 0's pictures. A click therefore changes the texts in this
        // frame's pass 1 but the pictures only in the next frame.
        if (pass == 0)
        {
            DrawPanelPictures(layout, places, mouse, now);
            HandleMenuInput(layout, places, mouse, now);
        }
        else
            DrawPanelTexts(g_Engine.m_GUI, places);
    }
}

// An unknown tab gives 0 with null pointers. Either out-pointer may be null.
int BuyMenuItems(int tab, const int32_t** types, const float** distances)
{
    const int32_t* t = nullptr;
    const float* d = nullptr;
    int count = 0;
    if (tab == BUY_TAB_WEAPONS)
        t = kWeaponTypes, d = kWeaponDistances, count = 9;
    else if (tab == BUY_TAB_VEHICLES)
        t = kVehicleTypes, d = kVehicleDistances, count = 8;
    else if (tab == BUY_TAB_DRUGS)
        t = kDrugTypes, d = kDrugDistances, count = 5;
    if (types)
        *types = t;
    if (distances)
        *distances = d;
    return count;
}

int32_t SelectedBuyItem()
{
    const int32_t* types = nullptr;
    const int count = BuyMenuItems(g_iBuyMenuTab, &types, nullptr);
    return g_iBuyMenuItem >= 0 && g_iBuyMenuItem < count ? types[g_iBuyMenuItem] : -1;
}

void ClickBuyButton(double now)
{
    // The time is recorded only when a click gets through, and DrawBuyButton also uses it for the
    // pressed look. With clicks at 1000, 1200 and 1250, the second is ignored and the third goes
    // through.
    if (now - g_dLastBuyClickMs < kBuyClickGapMs)
        return;
    g_dLastBuyClickMs = now;
    BuySelectedItem(now);
}

void CloseBuyMenu(double now)
{
    g_bBuyMenuOpen = 0;
    // Records when the menu closed.
    g_dBuyMenuClosedMs = now;
}

// A notice never raised has no time.
bool IsLevelUpShowing(double now)
{
    // A notice at 10000 shows until just before 16000.
    return g_AchievementNotice.time > 0.0 && now - g_AchievementNotice.time < kLevelUpShowMs;
}

void DrawXPIncreaseIcon(bool hidden, float x, float y, float scale)
{
    // The icon is drawn at the same scale on both axes.
    if (!hidden)
        HUDPicture(HUDGUIPicture("XP_Increase_Icon.tga"), x, y, scale, scale, 0xFFFFFFFF);
}

void RenderBuyMenuAndNotifications(int pass)
{
    const double now = GetTimerTime();
    g_bLevelUpShowing = IsLevelUpShowing(now) ? 1 : 0;
    g_StrategyServices.m_pfnRenderGameplayTexts(pass);
    SlidePopup();
    const HUDScreen screen = GetHUDScreen();
    // The pop-up is hidden while the scoreboard shows or once it has slid fully away. This is
    // worked out after this call's slide, so the box and the text use the same alpha.
    const bool popupShown = g_fPopupAlpha != 1.0f && !g_bShowScoreboard;
    if (pass == 0)
    {
        if (popupShown)
            DrawPopupBox(screen);
        RenderBuyMenu(0);
        return;
    }
    // The banner texts are drawn only in pass 1 and give way to the scoreboard.
    if (g_bLevelUpShowing && !g_bShowScoreboard)
        DrawBannerTexts(g_Engine.m_GUI, screen);
    RenderBuyMenu(1);
    if (popupShown)
        DrawPopupText(g_Engine.m_GUI, screen);
}
