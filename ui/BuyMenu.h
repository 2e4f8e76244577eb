// ui/BuyMenu.h
//
// The gameplay overlays above the world labels, drawn in two passes (0
// pictures, 1 texts) by RenderBuyMenuAndNotifications: the world's timed
// gameplay texts, the pop-up notification that slides up from the bottom of
// the screen, the level-up banner's texts, and the buy menu, in which the
// controlled character buys weapons, vehicles and drugs.
//
// The buy menu is a panel of 800 x 600 (x s, s = W / 1920) in the middle of
// the screen: three tabs that react (weapons, vehicles, drugs) and two that
// do not, the tab's items down the left, a turning view of the selected item
// with paint swatches for a vehicle, its description, and the buy button.
// Offline the shop charges and equips the character itself; online it sends
// the client's buy request and the server decides. A purchase that fails
// takes nothing and says why. The gameplay code opens the menu (the
// headquarters' interaction sets g_bBuyMenuOpen); a purchase offline, the
// close box or a click outside the panel closes it; the strategy view clears
// it whenever no unit is controlled.
//
// Mouse input is read while pass 0 draws, with the left button polled; the
// buy button answers at most once per 250 ms.
//
// Threads: main thread only. Times are engine milliseconds.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const int    kBuyMenuTabs = 5;
const int    kBuyMenuTabsInUse = 3;
const int    kBuyMenuMaxItems = 9;
const double kBuyClickGapMs = 250.0;
const double kLevelUpShowMs = 6000.0;

enum BuyMenuTab : int32_t
{
    BUY_TAB_WEAPONS  = 0,
    BUY_TAB_VEHICLES = 1,
    BUY_TAB_DRUGS    = 2,
};

extern uint8_t     g_bBuyMenuOpen;
extern int32_t     g_iBuyMenuTab;
extern int32_t     g_iBuyMenuItem;
extern int32_t     g_iBuyMenuPaint;
extern D3DXVECTOR2 g_vBuyMenuOrigin;
extern double      g_dBuyMenuClosedMs;
extern double      g_dLastBuyClickMs;
extern double      g_dLastShopPurchaseMs;    // the last purchase or buy request
extern D3DXVECTOR3 g_vItemViewAngles;

// Set while the banner of the last achievement or level gained is up (its
// title, text, time and kind are the rank code's notice, engine/Ranks.h).
extern uint8_t g_bLevelUpShowing;
bool IsLevelUpShowing(double now);

void RenderBuyMenuAndNotifications(int pass);
void DrawXPIncreaseIcon(bool hidden, float x, float y, float scale);

// A tab's items (entity types) and the camera distance of each item's view;
// the count, 0 for a tab without items.
int BuyMenuItems(int tab, const int32_t** types, const float** distances);
// The selected item's entity type, -1 when the selection is outside its tab.
int32_t SelectedBuyItem();
// The buy button's click: ignored within 250 ms of the last one, else buys
// the selected item.
void ClickBuyButton(double now);
void CloseBuyMenu(double now);
