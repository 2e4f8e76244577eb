// The shop's purchases through the world harness: a controlled soldier of
// the test's own with cash and health, a weapon row for the pistol's pick-up
// model, and the game's strategy services over them. Offline every purchase
// either charges and delivers or takes nothing and says why (a weapon whose
// type has no weapon row, and every vehicle, are refused before any charge);
// online the buy button sends one request and changes nothing here; two
// clicks 200 ms apart buy once.
#include "tests/support/ConsoleLines.h"
#include "tests/support/WorldHarness.h"

#include "engine/GameEngine.h"
#include "ui/BuyMenu.h"
#include "ui/GameHUDServices.h"
#include "ui/ScreenMessages.h"
#include "ui/StrategyServices.h"
#include "world/ControlModes.h"
#include "world/WeaponDefinition.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // SetUp writes this type into the pistol row's pick-up and view models, which is how a shop
    // type is tied to a weapon row; the online test expects it as the sent request's type.
    const int32_t kPistolType = 202;    // the first weapon of the shop's list, with a row below
    const int32_t kPistolRow = WEAPON_P22_PISTOL;
    // With 1000 cash the purchase leaves 200, as the first row's console line says, and 799 is the
    // largest refused amount.
    const int32_t kPistolPrice = 800;

    // The lambdas handed to the HUD and strategy services capture nothing, so what they record
    // goes into these statics; SetUp clears them before each test.
    struct Shop
    {
        static inline std::vector<std::string> cues;
        static inline std::vector<int32_t>     requests;
        static inline bool                     connected = false;
    };

    // One offline click: the starting cash, health and selection, followed by the cue, console
    // line, screen message and state expected afterwards.
    struct PurchaseRow
    {
        const char* what;
        int         tab;
        int         item;
        int32_t     cash;
        int32_t     health;
        const char* cue;
        const char* consoleLine;     // null: none expected
        const char* message;         // the screen message, null: none
        int32_t     cashAfter;
        int32_t     healthAfter;
        bool        menuOpenAfter;
        int32_t     weaponAfter;     // slot 0's weapon row
    };

    const int32_t kNoWeapon = 10;   // the empty hand

    // Worked numbers: the pill bottle at 99 health with 250 cash leaves 0, so it costs 250, and
    // 249 is refused. Tab 0 item 1 has no row because SetUp clears every other row's models. Tab 0
    // holds 9 items, so item 12 lies past its list.
    const PurchaseRow kPurchases[] = {
        { "pistol with enough cash", 0, 0, 1000, 100, "Purchase_Valid", "CGUI::[Bought item 202 for $800; $200 left]",
          nullptr, 200, 100, false, kPistolRow },
        { "pistol with too little", 0, 0, 799, 100, "Purchase_Invalid", "Unable to purchase this weapon!", nullptr, 799,
          100, true, kNoWeapon },
        { "weapon without a row", 0, 1, 50000, 100, "Purchase_Invalid", "Unable to purchase this weapon!", nullptr,
          50000, 100, true, kNoWeapon },
        { "item past the tab's list", 0, 12, 50000, 100, "Purchase_Invalid", "Buy this item not finished yet!",
          nullptr, 50000, 100, true, kNoWeapon },
        { "vehicle offline", 1, 2, 50000, 100, "Purchase_Invalid", "Unable to purchase this vehicle!", nullptr, 50000,
          100, true, kNoWeapon },
        { "pill bottle at 99 health", 2, 0, 250, 99, "Pill_Bottle_Use", nullptr, "Your health is now 100%", 0, 100,
          false, kNoWeapon },
        { "pill bottle at full health", 2, 0, 1000, 100, "Purchase_Invalid", nullptr, "You already have full health!",
          1000, 100, true, kNoWeapon },
        { "pill bottle too dear", 2, 0, 249, 40, "Purchase_Invalid", "Unable to purchase this drug!", nullptr, 249, 40,
          true, kNoWeapon },
        { "drug for re-sale", 2, 3, 50000, 40, "Purchase_Invalid", nullptr,
          "Buying and Selling Non-Painkiller Drugs coming in future Early Access Build!", 50000, 40, true, kNoWeapon },
    };

    class BuyMenuTest : public EntityRulesTest
    {
    protected:
        void SetUp() override
        {
            EntityRulesTest::SetUp();
            // SetUp edits the global weapon table, so the whole table is saved here and TearDown
            // copies it back.
            std::copy(std::begin(g_WeaponTable), std::end(g_WeaponTable), std::begin(m_SavedWeapons));
            WeaponDefinition& pistol = g_WeaponTable[kPistolRow];
            pistol.m_PickupModel = kPistolType;
            pistol.m_ViewModel = kPistolType;
            pistol.m_Price = kPistolPrice;
            pistol.m_ItemType = kPistolRow;
            snprintf(pistol.m_Name, sizeof(pistol.m_Name), "%s", "Pistol");
            // Only the pistol keeps a model, so no other shop type can match a weapon row.
            for (WeaponDefinition& row : g_WeaponTable)
                if (&row != &pistol)
                    row.m_PickupModel = row.m_ViewModel = 0;
            m_pHarness->Place(&m_Buyer, 5, kTypeSoldier, D3DXVECTOR3(0.0f, 1600.0f, 0.0f));
            m_Buyer.m_Inventory[0].m_Weapon = kNoWeapon;
            // The purchase acts on the controlled entity, so the buyer must be set as that entity
            // before any click.
            g_pControlledEntity = &m_Buyer;
            Shop::cues.clear();
            Shop::requests.clear();
            Shop::connected = false;
            g_GameHUDServices.m_pfnPlayCue = [](const char* name) { Shop::cues.push_back(name); };
            g_GameHUDServices.m_pfnIsConnected = [] { return Shop::connected; };
            g_StrategyServices.m_pfnSendBuyRequest = [](int32_t type) { Shop::requests.push_back(type); };
            // Set far in the past so that a test's first click always passes the spacing check
            // between clicks.
            g_dLastBuyClickMs = -1.0e9;
            g_szScreenMessage[0] = '\0';
            m_pHarness->Advance(1000.0);
        }

        void TearDown() override
        {
            // Every global changed in SetUp or Open is put back here, including the service
            // tables, which return to their defaults.
            g_pControlledEntity = nullptr;
            g_bBuyMenuOpen = 0;
            g_GameHUDServices = kGameHUDServices;
            g_StrategyServices = kStrategyServices;
            std::copy(std::begin(m_SavedWeapons), std::end(m_SavedWeapons), std::begin(g_WeaponTable));
            EntityRulesTest::TearDown();
        }

        // Sets the menu's globals directly, as if the player had opened it on this tab and item.
        void Open(int tab, int item)
        {
            g_bBuyMenuOpen = 1;
            g_iBuyMenuTab = tab;
            g_iBuyMenuItem = item;
            g_iBuyMenuPaint = 0;
        }

        CTestEntity      m_Buyer{ 2 };
        WeaponDefinition m_SavedWeapons[kMaxWeapons];
    };
}

TEST_F(BuyMenuTest, AnOfflinePurchaseChargesAndDeliversOrTakesNothingAndSaysWhy)
{
    for (const PurchaseRow& row : kPurchases)
    {
        SCOPED_TRACE(row.what);
        m_Buyer.m_Cash = row.cash;
        m_Buyer.m_Health = row.health;
        // Slot 0 is emptied again for each row, so a weaponAfter of kPistolRow shows a delivery
        // made by this click alone.
        m_Buyer.m_Inventory[0].m_Weapon = kNoWeapon;
        Shop::cues.clear();
        ClearConsole();
        g_szScreenMessage[0] = '\0';
        Open(row.tab, row.item);
        // 300 ms between rows is more than the 260 ms gap the online test shows is accepted, so no
        // row's click is dropped as a repeat.
        m_pHarness->Advance(300.0);
        ClickBuyButton(Now());

        EXPECT_EQ(m_Buyer.m_Cash, row.cashAfter);
        EXPECT_EQ(m_Buyer.m_Health, row.healthAfter);
        EXPECT_EQ(m_Buyer.m_Inventory[0].m_Weapon, row.weaponAfter);
        // Each click plays exactly one cue, whether the purchase succeeds or is refused.
        ASSERT_EQ(Shop::cues.size(), 1u);
        EXPECT_EQ(Shop::cues[0], row.cue);
        if (row.consoleLine)
            EXPECT_TRUE(ConsoleHas(row.consoleLine));
        EXPECT_STREQ(g_szScreenMessage, row.message ? row.message : "");
        EXPECT_EQ(g_bBuyMenuOpen != 0, row.menuOpenAfter);
        // While offline no request is ever sent, even for refused rows.
        EXPECT_TRUE(Shop::requests.empty());
    }
}

TEST_F(BuyMenuTest, OnlineTheButtonSendsOneRequestAndChangesNothingHere)
{
    Shop::connected = true;
    m_Buyer.m_Cash = 5000;
    Open(0, 0);
    ClickBuyButton(Now());
    m_pHarness->Advance(200.0);
    ClickBuyButton(Now());   // 200 ms later: ignored
    // Only the first click sent a request, because the second came 200 ms later.
    ASSERT_EQ(Shop::requests.size(), 1u);
    EXPECT_EQ(Shop::requests[0], kPistolType);
    EXPECT_EQ(m_Buyer.m_Cash, 5000);
    EXPECT_EQ(m_Buyer.m_Inventory[0].m_Weapon, kNoWeapon);
    EXPECT_TRUE(Shop::cues.empty());
    EXPECT_EQ(g_bBuyMenuOpen, 1);

    m_pHarness->Advance(60.0);   // 260 ms after the first
    ClickBuyButton(Now());
    // Together with the ignored click at 200 ms, this places the end of the spacing window between
    // 200 and 260 ms.
    EXPECT_EQ(Shop::requests.size(), 2u);
}

TEST_F(BuyMenuTest, TwoClicks200msApartBuyOnceOffline)
{
    m_Buyer.m_Cash = 10000;
    Open(0, 0);
    ClickBuyButton(Now());
    Open(0, 0);   // the purchase closed it; a second click as if it were still up
    m_pHarness->Advance(200.0);
    ClickBuyButton(Now());
    // Cash falls by the price once, so the second click neither charged nor delivered.
    EXPECT_EQ(m_Buyer.m_Cash, 10000 - kPistolPrice);
    EXPECT_EQ(std::count(Shop::cues.begin(), Shop::cues.end(), std::string("Purchase_Valid")), 1);
}

TEST_F(BuyMenuTest, TheTabsListTheShopsGoodsAndTheSelectionStaysInItsTab)
{
    struct Tab { int tab; int count; int32_t first; int32_t last; };
    // Each tab's item count and its first and last types. Tabs 3 and 4 are empty, and the loop
    // skips their pointers.
    const Tab kTabs[] = { { 0, 9, 202, 222 }, { 1, 8, 175, 182 }, { 2, 5, 226, 230 }, { 3, 0, -1, -1 }, { 4, 0, -1, -1 } };
    for (const Tab& t : kTabs)
    {
        const int32_t* types = nullptr;
        const float* distances = nullptr;
        ASSERT_EQ(BuyMenuItems(t.tab, &types, &distances), t.count) << t.tab;
        if (t.count == 0)
            continue;
        EXPECT_EQ(types[0], t.first);
        EXPECT_EQ(types[t.count - 1], t.last);
        for (int i = 0; i < t.count; ++i)
            EXPECT_GT(distances[i], 0.0f);
    }
    // Tab 2 has 5 items, so index 5 is one past its end and gives -1, as a negative index does.
    // Tab 1's item 1 is 176, the type after its first, 175.
    Open(2, 5);
    EXPECT_EQ(SelectedBuyItem(), -1);
    Open(2, -1);
    EXPECT_EQ(SelectedBuyItem(), -1);
    Open(1, 1);
    EXPECT_EQ(SelectedBuyItem(), 176);
}
