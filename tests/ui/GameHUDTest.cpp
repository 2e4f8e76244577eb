// The in-game HUD at 1920 x 1080 on the recording device, with fonts of
// fixed metrics (7 pixels a character, 12 a line) and the world replaced by
// a fake through the HUD's services: the clock and round texts, the
// scoreboard's colours and order, the unit and building labels, the gauges,
// the help-card queue, and the passes that hand the controlled unit its HUD.
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/platform/d3d9/RecordingSprite.h"
#include "tests/ui/GUITestSupport.h"

#include "engine/Console.h"
#include "ui/GameHUD.h"
#include "ui/GameHUDServices.h"
#include "ui/HelpPopups.h"
#include "ui/ProjectedMarkers.h"
#include "ui/Scoreboard.h"
#include "ui/WorldLabels.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // State shared by the fake services: tests set fields before calling HUD code and read the
    // recorded fields (unitPasses, weaponRowsAsked, cues) afterwards to see what the HUD asked of
    // the world.
    struct FakeWorld
    {
        bool        connected = false;
        bool        controlled = false;
        std::vector<int> unitPasses;        // the controlled unit's HUD passes, in order
        int         unitUnderCursor = -1;
        UnitLabelSource unit = {};
        int         buildingUnderCursor = -1;
        BuildingLabelSource building = {};
        bool        inFront = true;
        int         localTeam = 0;
        // Matches ownerSlot 3 set by Unit(), so those units count as the local player's and their
        // labels begin with the local name, "Vigil's".
        int         localSlot = 3;
        int         mode = 0;
        // Counts calls to the weapon-row service; it lets a test prove that an item never reached
        // the table.
        int         weaponRowsAsked = 0;
        // 13:07 renders as "Time is 1:07 PM" in the clock tests.
        int         hour = 13, minute = 7;
        // Far in the past, so the clock stays hidden until a test sets a recent change time.
        double      clockChanged = -1.0e9;
        // Rows of slots a test never fills have present 0, so GetPlayerRow reports them as absent.
        ScoreboardRow rows[kScoreboardSlots] = {};
        bool        nextHeld = false, previousHeld = false;
        std::vector<std::string> cues;
        bool        robotControlled = false;
        RobotDashboard robot = {};
    };
    // The service lambdas capture nothing, so this global is the only way they can reach a test's
    // state; SetUp resets it for each test.
    FakeWorld g_World;

    GameHUDServices FakeServices()
    {
        // Starts from the game's own table, so any service not replaced below keeps the game's
        // behaviour.
        GameHUDServices s = kGameHUDServices;
        s.m_pfnIsConnected = [] { return g_World.connected; };
        s.m_pfnIsRoundEnded = [] { return false; };
        s.m_pfnIsGameScreen = [] { return false; };
        s.m_pfnIsWarRoomView = [] { return false; };
        s.m_pfnIsCinematic = [] { return false; };
        s.m_pfnIsSpectating = [] { return false; };
        s.m_pfnIsIndoorLevel = [] { return false; };
        s.m_pfnIsArenaLevel = [] { return false; };
        s.m_pfnHasControlledUnit = [] { return g_World.controlled; };
        s.m_pfnIsControlledUnitDead = [] { return false; };
        s.m_pfnRenderControlledUnitHUD = [](uint8_t pass) { g_World.unitPasses.push_back(pass); };
        s.m_pfnUpdateRadialMenu = [](uint8_t) {};
        s.m_pfnIsRadialMenuOpen = [] { return false; };
        s.m_pfnDrawSpectatorHud = [](uint8_t) {};
        s.m_pfnRenderShopOverlay = [] {};
        s.m_pfnRenderGangHUD = [](int) {};
        s.m_pfnUnitUnderCursor = [] { return static_cast<int32_t>(g_World.unitUnderCursor); };
        s.m_pfnBuildingUnderCursor = [] { return static_cast<int32_t>(g_World.buildingUnderCursor); };
        s.m_pfnGetUnitLabel = [](int32_t, UnitLabelSource* out) {
            *out = g_World.unit;
            return true;
        };
        s.m_pfnGetBuildingLabel = [](int32_t, BuildingLabelSource* out) {
            *out = g_World.building;
            return true;
        };
        s.m_pfnInFrontOfCamera = [](const D3DXVECTOR3&) { return g_World.inFront; };
        // Projection is the identity: a world point (800, 200, 0.5) lands on screen at x 800, y
        // 200, which keeps label positions easy to predict.
        s.m_pfnProject = [](const D3DXVECTOR3& world, D3DXVECTOR3* screen) { *screen = world; };
        // Item 11 is a pistol that uses ammo; every other item reaching this service is a knife
        // without an ammo line.
        s.m_pfnWeaponRow = [](int32_t item, const char** name, bool* usesAmmo) {
            ++g_World.weaponRowsAsked;
            *name = item == 11 ? "P22 Pistol" : "Knife";
            *usesAmmo = item == 11;
            return true;
        };
        s.m_pfnLocalTeam = [] { return static_cast<int32_t>(g_World.localTeam); };
        s.m_pfnLocalSlot = [] { return static_cast<int32_t>(g_World.localSlot); };
        s.m_pfnGameMode = [] { return static_cast<int32_t>(g_World.mode); };
        s.m_pfnLocalName = [] { return "Vigil"; };
        s.m_pfnLocalXP = [] { return static_cast<int32_t>(1500); };
        s.m_pfnRankName = [](int32_t) { return "Level 4"; };
        s.m_pfnOfflineXP = [] { return static_cast<int32_t>(42); };
        s.m_pfnGetClock = [](int32_t* hour, int32_t* minute, double* changed) {
            *hour = g_World.hour;
            *minute = g_World.minute;
            *changed = g_World.clockChanged;
        };
        s.m_pfnRoundStartMs = [] { return 0.0; };
        s.m_pfnRoundEndMs = [] { return 0.0; };
        s.m_pfnTeamPoints = [](int32_t) { return static_cast<int32_t>(1000); };
        // The row is copied even when it is absent; only the present flag decides whether it
        // counts.
        s.m_pfnGetPlayerRow = [](int32_t slot, ScoreboardRow* out) {
            *out = g_World.rows[slot];
            return out->present != 0;
        };
        s.m_pfnServerName = [] { return "Test Server"; };
        s.m_pfnPlayerAvatar = [](int32_t, D3DXVECTOR2*) { return static_cast<IDirect3DTexture9*>(nullptr); };
        s.m_pfnPlayerTagPoint = [](int32_t, D3DXVECTOR3*, int32_t*) { return false; };
        s.m_pfnGetControlledRobot = [](RobotDashboard* out) {
            *out = g_World.robot;
            return g_World.robotControlled;
        };
        // One service answers for both help keys: next selects the "next" flag, otherwise the
        // "previous" one.
        s.m_pfnIsHelpKeyHeld = [](bool next) { return next ? g_World.nextHeld : g_World.previousHeld; };
        s.m_pfnIsHeadsetInUse = [] { return false; };
        s.m_pfnPlayCue = [](const char* name) { g_World.cues.push_back(name); };
        s.m_pfnLoadHelpCard = [](const char*) { return static_cast<IDirect3DTexture9*>(nullptr); };
        return s;
    }

    class GameHUD : public GUITest
    {
    protected:
        void SetUp() override
        {
            GUITest::SetUp();
            // Set after the base setup, which chose 640 x 480, so HUD layout uses 1920 x 1080,
            // while the recording device stays 640 x 480.
            g_DisplayModes[0] = DisplayMode{ 1920, 1080 };
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording, 640, 480));
            m_SavedDevice = g_Engine.m_D3D.m_pDevice;
            m_SavedSprite = g_Engine.m_pSprite;
            m_SavedReference = g_pReferenceTexture;
            g_Engine.m_D3D.m_pDevice = m_Device.Device();
            g_Engine.m_pSprite = &m_Sprite;
            g_pReferenceTexture = reinterpret_cast<IDirect3DTexture9*>(&m_Fill);   // only compared
            // Saved in Fonts() order; TearDown restores them by walking the same list, so both
            // must use one order.
            for (CD3DFont** font : Fonts())
                m_SavedFonts.push_back(*font);
            m_Label.m_pFont = &m_LabelFont;
            m_Hud.m_pFont = &m_HudFont;
            m_Impact.m_pFont = &m_ImpactFont;
            Gui().labelFont = &m_Label;
            Gui().hudFont = &m_Hud;
            Gui().impactFont = &m_Impact;
            // The message and small bold fonts share the label font, so their text is logged in
            // m_LabelFont too.
            Gui().messageFont = &m_Label;
            Gui().smallBoldFont = &m_Label;
            // The world is global, so a fresh one per test keeps earlier tests' rows, cues and
            // passes out.
            g_World = FakeWorld{};
            g_GameHUDServices = FakeServices();
            g_bShowScoreboard = 0;
            g_HUDMessage = HUDMessage{};
            ResetHelpPopups();
            g_dHelpPageTurnMs = 0.0;
        }

        void TearDown() override
        {
            ResetHelpPopups();
            g_GameHUDServices = kGameHUDServices;
            size_t i = 0;
            for (CD3DFont** font : Fonts())
                *font = m_SavedFonts[i++];
            // The fixture's CD3DFont objects are detached from the fixed-metric fonts once the GUI
            // no longer points at them.
            m_Label.m_pFont = m_Hud.m_pFont = m_Impact.m_pFont = nullptr;
            g_pReferenceTexture = m_SavedReference;
            g_Engine.m_pSprite = m_SavedSprite;
            g_Engine.m_D3D.m_pDevice = m_SavedDevice;
            g_bShowScoreboard = 0;
            // Runs last, because the base teardown closes the windows and restores the timer, the
            // frame services and the title and text fonts.
            GUITest::TearDown();
        }

        std::vector<CD3DFont**> Fonts()
        {
            return { &Gui().labelFont, &Gui().hudFont, &Gui().impactFont, &Gui().messageFont, &Gui().smallBoldFont };
        }

        void ClearDrawn()
        {
            // Clears the sprite record and every font log, the base fixture's title font included,
            // so Find and Boxes see only what is drawn afterwards.
            m_Sprite.ClearSprites();
            m_LabelFont.m_Texts.clear();
            m_HudFont.m_Texts.clear();
            m_ImpactFont.m_Texts.clear();
            m_TitleFont.m_Texts.clear();
        }

        // Both label passes with the cursor at (x, y).
        void Labels(int x, int y)
        {
            ClearDrawn();
            TestMouse::cursor = POINT{ x, y };
            // Pass 0 and pass 1 in that order, as one frame would run them.
            RenderWorldLabels(&g_Engine, 0);
            RenderWorldLabels(&g_Engine, 1);
        }

        // The boxes drawn with the fill texture: (x, y, width, height, colour).
        struct Box { float x, y, w, h; D3DCOLOR colour; };
        // Keeps only sprites drawn with the fill texture, reading the corner from the transform's
        // translation row and the width and height from its diagonal scale.
        std::vector<Box> Boxes() const
        {
            std::vector<Box> boxes;
            for (const auto& s : m_Sprite.Sprites())
                if (s.texture == reinterpret_cast<IDirect3DTexture9*>(const_cast<int*>(&m_Fill)))
                    boxes.push_back({ s.transform.m[3][0], s.transform.m[3][1], s.transform.m[0][0], s.transform.m[1][1], s.colour });
            return boxes;
        }

        CGraphicsTestDevice m_Device;
        CRecordingSprite    m_Sprite{ nullptr };
        FixedMetricFont     m_LabelFont, m_HudFont, m_ImpactFont;
        CD3DFont            m_Label{ "Century Gothic", 15, kFontBold };
        CD3DFont            m_Hud{ "Arial", 23, kFontBold };
        CD3DFont            m_Impact{ "Impact", 24, 0 };
        // Its address stands in as the fill texture's identity; Boxes compares sprite textures
        // against it.
        int                 m_Fill = 0;

    private:
        IDirect3DDevice9*       m_SavedDevice = nullptr;
        ID3DXSprite*            m_SavedSprite = nullptr;
        IDirect3DTexture9*      m_SavedReference = nullptr;
        std::vector<CD3DFont*>  m_SavedFonts;
    };

    // A label source named "Rex" with 80 hit points, owned by slot 3 (the local slot of the fake
    // world) and with avatarSlot −1.
    UnitLabelSource Unit(uint8_t team, int32_t state, int32_t unitClass, int32_t item, int32_t clip, int32_t spare)
    {
        UnitLabelSource unit = {};
        strcpy(unit.name, "Rex");
        unit.team = team;
        unit.ownerSlot = 3;
        unit.aiState = state;
        unit.hitPoints = 80;
        unit.unitClass = unitClass;
        unit.item = item;
        unit.clip = clip;
        unit.spare = spare;
        unit.avatarSlot = -1;
        return unit;
    }
}

TEST(GameHUDTexts, ClockRoundAndColours)
{
    char text[128];
    struct Clock { int hour, minute; const char* shown; };
    // 12-hour clock: hours 0 and 24 both show 12 AM, 12 shows PM, and 13 becomes 1 PM.
    for (const Clock& c : { Clock{ 0, 5, "Time is 12:05 AM" }, Clock{ 12, 30, "Time is 12:30 PM" },
                            Clock{ 13, 7, "Time is 1:07 PM" }, Clock{ 23, 59, "Time is 11:59 PM" },
                            Clock{ 24, 0, "Time is 12:00 AM" }, Clock{ 9, 10, "Time is 9:10 AM" } })
    {
        FormatClockText(c.hour, c.minute, text, sizeof(text));
        EXPECT_STREQ(text, c.shown) << c.hour << ":" << c.minute;
    }
    struct Round { int seconds; const char* shown; };
    // 60 and 120 seconds read "1 Minute" and "2 Minutes"; any remainder is appended as "& n
    // Seconds", kept plural even for 1.
    for (const Round& c : { Round{ 45, "Round Length: 45 Seconds" }, Round{ 60, "Round Length: 1 Minute" },
                            Round{ 61, "Round Length: 1 Minute & 1 Seconds" }, Round{ 120, "Round Length: 2 Minutes" },
                            Round{ 150, "Round Length: 2 Minutes & 30 Seconds" } })
    {
        FormatRoundLength(c.seconds, text, sizeof(text));
        EXPECT_STREQ(text, c.shown) << c.seconds;
    }
    const D3DCOLOR green = 0xFF00FF00, yellow = 0xFFFFFF00, red = 0xFFFF0000;
    struct Colour { int value; D3DCOLOR ping, fps; };
    // Ping is green below 100, yellow from 100 to 249 and red from 250; the frame rate is red
    // below 30, yellow from 30 to 45 and green from 46.
    for (const Colour& c : { Colour{ 29, green, red }, Colour{ 30, green, yellow }, Colour{ 45, green, yellow },
                             Colour{ 46, green, green }, Colour{ 99, green, green }, Colour{ 100, yellow, green },
                             Colour{ 249, yellow, green }, Colour{ 250, red, green } })
    {
        EXPECT_EQ(PingColour(c.value), c.ping) << c.value;
        EXPECT_EQ(FpsColour(c.value), c.fps) << c.value;
    }
}

TEST_F(GameHUD, SpectatorsSortAfterPlayersAndTheOrderIsStrict)
{
    struct Row { int slot; int xp; bool spectator; };
    // Players come first by XP, highest first: 9 (70) then 1 (10); the spectators follow the same
    // way: 12 (5000), 0 (900), 5 (500).
    for (const Row& r : { Row{ 0, 900, true }, Row{ 1, 10, false }, Row{ 5, 500, true }, Row{ 9, 70, false },
                          Row{ 12, 5000, true } })
    {
        g_World.rows[r.slot].present = 1;
        g_World.rows[r.slot].xp = r.xp;
        g_World.rows[r.slot].spectator = r.spectator;
    }
    int32_t slots[kScoreboardSlots];
    ScoreboardRow rows[kScoreboardSlots];
    ASSERT_EQ(CollectScoreboardRows(slots, rows, kScoreboardSlots), 5);
    EXPECT_EQ(std::vector<int32_t>(slots, slots + 5), (std::vector<int32_t>{ 9, 1, 12, 0, 5 }));
    // Two spectators no longer each come after the other.
    EXPECT_EQ(CompareScoreboardRows(g_World.rows[0], g_World.rows[0]), 0);
    EXPECT_LT(CompareScoreboardRows(g_World.rows[12], g_World.rows[0]), 0);
    EXPECT_GT(CompareScoreboardRows(g_World.rows[0], g_World.rows[12]), 0);
}

TEST_F(GameHUD, UnitLabelsSayWhoseWhatAndHowArmed)
{
    const double now = 100000.0;
    struct Case
    {
        UnitLabelSource unit;
        bool            connected;
        const char*     text;
        D3DCOLOR        colour;
    };
    // Died 20 s ago, beyond the 15 s countdown, so the countdown shows 0s.
    UnitLabelSource dead = Unit(0, 6, 2, 11, 0, 0);
    dead.diedMs = now - 20000.0;   // beyond the 15 s countdown
    // Died 3.5 s ago: 15 − 3.5 = 11.5, shown as "11s".
    UnitLabelSource dying = Unit(0, 6, 2, 11, 0, 0);
    dying.diedMs = now - 3500.0;
    UnitLabelSource foreign = Unit(0, 0, 2, 10, 0, 0);
    foreign.ownerSlot = 7;
    // State 0 is Idle, 2 Moving and 4 Attacking; item 10 shows UNARMED, 11 the pistol with clip /
    // spare or "NONE!" at 0, and 12 the knife; class 4 shows no weapon line; team 255 shows the
    // bare name, team 1 "Enemy" in red and with fewer lines; with owner 7 and a connection the
    // owner reads UNKNOWN.
    const Case cases[] = {
        { Unit(0, 0, 2, 10, 0, 0), false, "Vigil's Rex\nIdle\nHP:80\nUNARMED", 0xEBFFFFFF },
        { Unit(0, 4, 2, 11, 3, 10), false, "Vigil's Rex\nAttacking\nHP:80\nP22 Pistol\nAmmo: 3 / 10", 0xEBFFFFFF },
        { Unit(0, 4, 2, 11, 0, 0), false, "Vigil's Rex\nAttacking\nHP:80\nP22 Pistol\nAmmo: NONE!", 0xEBFFFFFF },
        { Unit(0, 2, 2, 12, 0, 0), false, "Vigil's Rex\nMoving\nHP:80\nKnife", 0xEBFFFFFF },
        { Unit(0, 2, 4, 0, 0, 0), false, "Vigil's Rex\nMoving\nHP:80", 0xEBFFFFFF },
        { dead, false, "Vigil's Rex\n*DEAD*\nRespawns in 0s", 0xEBFFFFFF },
        { dying, false, "Vigil's Rex\n*DEAD*\nRespawns in 11s", 0xEBFFFFFF },
        { foreign, true, "UNKNOWN Rex\nIdle\nHP:80\nUNARMED", 0xEBFFFFFF },
        { Unit(255, 0, 2, 10, 0, 0), false, "Rex", 0xEBFFFFFF },
        { Unit(255, 6, 2, 10, 0, 0), false, "Rex\n*DEAD*", 0xEBFFFFFF },
        { Unit(1, 3, 2, 10, 0, 0), false, "Enemy Rex", 0xEBFF0000 },
        { Unit(1, 6, 2, 10, 0, 0), false, "Enemy Rex\n*DEAD*", 0xEBFF0000 },
    };
    for (const Case& c : cases)
    {
        // Set per case because the foreign-owner case only shows UNKNOWN while connected.
        g_World.connected = c.connected;
        UnitLabel label = {};
        BuildUnitLabel(c.unit, now, &label);
        EXPECT_STREQ(label.text, c.text);
        EXPECT_EQ(label.colour, c.colour) << c.text;
    }
}

TEST_F(GameHUD, ItemsOutsideTheWeaponRowsNeverReachTheTable)
{
    // These items lie outside the weapon rows: the label shows no weapon line and the weapon
    // service is never asked.
    for (int32_t item : { -5, 0, 9, 20, 255, 100000 })
    {
        UnitLabel label = {};
        BuildUnitLabel(Unit(0, 0, 2, item, 5, 5), 0.0, &label);
        EXPECT_STREQ(label.text, "Vigil's Rex\nIdle\nHP:80") << item;
    }
    EXPECT_EQ(g_World.weaponRowsAsked, 0);
}

TEST_F(GameHUD, NamesAreDrawnAsDataAndCutToTheirField)
{
    UnitLabelSource unit = Unit(255, 0, 2, 10, 0, 0);
    // The name fills its whole field without a terminator, and it begins with "%s".
    memset(unit.name, 'A', sizeof(unit.name));   // no terminator
    unit.name[0] = '%';
    unit.name[1] = 's';
    UnitLabel label = {};
    BuildUnitLabel(unit, 0.0, &label);
    // "%s" is kept literally, and the copy stops one short of the field: 2 + (kHUDNameLength − 3)
    // = kHUDNameLength − 1 characters.
    EXPECT_EQ(std::string(label.text), "%s" + std::string(kHUDNameLength - 3, 'A'));
}

TEST(GameHUDTexts, BuildingLabelsShowTheOwnerShare)
{
    char text[96];
    struct Case { int32_t type; float share; const char* shown; };
    // Shares within ±0.0005 read Neutral; a negative share names Rebel and a positive one Legion,
    // shown as a percentage with one decimal; type 52 ignores the share.
    for (const Case& c : { Case{ 3, 0.0005f, "Control Point: Neutral" }, Case{ 3, -0.25f, "Control Point: 25.0% Rebel" },
                           Case{ 41, 0.5f, "Pillbox: 50.0% Legion" }, Case{ 41, -0.0005f, "Pillbox: Neutral" },
                           Case{ 52, 1.0f, "Warehouse: Contains Resource X" } })
    {
        ASSERT_TRUE(BuildBuildingLabel(c.type, c.share, text, sizeof(text))) << c.type;
        EXPECT_STREQ(text, c.shown);
    }
    // Type 7 has no building label, so the call fails.
    EXPECT_FALSE(BuildBuildingLabel(7, 1.0f, text, sizeof(text)));
}

TEST_F(GameHUD, TheUnitLabelHangsBelowTheCursorAndNothingShowsUnderAWindow)
{
    g_World.unitUnderCursor = 12;
    g_World.unit = Unit(1, 3, 2, 10, 0, 0);
    Labels(400, 300);
    const FixedMetricFont::Text* text = nullptr;
    // Filtering on the red colour picks the enemy's coloured text rather than any other copy drawn
    // with the same words.
    for (const auto& t : m_LabelFont.m_Texts)
        if (t.text == "Enemy Rex" && t.colour == 0xEBFF0000)
            text = &t;
    ASSERT_NE(text, nullptr);
    // The text sits 5 right and 6 below the box's corner (396, 320).
    EXPECT_EQ(text->x, 401);
    EXPECT_EQ(text->y, 326);
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].x, 396.0f);   // the enemy's white box, 4 left of the cursor and 20 below it
    EXPECT_EQ(boxes[0].y, 320.0f);
    // The box is "Enemy Rex" at 9 × 7 pixels plus 10: 73 wide.
    EXPECT_EQ(boxes[0].w, 9.0f * 7.0f + 10.0f);

    // With this window open, neither the label text nor any fill box is drawn, even though the
    // cursor has not moved.
    ASSERT_GE(Gui().SpawnWindow(300, 200, "Menu", 1), 0);
    Labels(400, 300);
    EXPECT_EQ(m_LabelFont.Find("Enemy Rex"), nullptr);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(GameHUD, ABuildingLabelIsPlacedAtItsPointOnlyInFrontOfTheCamera)
{
    g_World.buildingUnderCursor = 30;
    // Through the identity projection the point lands at (800, 200); a share of −0.25 gives "25.0%
    // Rebel".
    g_World.building = BuildingLabelSource{ 3, D3DXVECTOR3(800.0f, 200.0f, 0.5f), -0.25f };
    Labels(10, 10);
    const FixedMetricFont::Text* text = m_LabelFont.Find("Control Point: 25.0% Rebel");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->y, 226);   // its dark copy, 26 below the projected point
    // Behind the camera the label is skipped entirely.
    g_World.inFront = false;
    Labels(10, 10);
    EXPECT_EQ(m_LabelFont.Find("Control Point: 25.0% Rebel"), nullptr);
}

TEST_F(GameHUD, TheControlledUnitGetsBothItsPassesAndTheXPLine)
{
    g_World.controlled = true;
    g_World.unitUnderCursor = 12;   // no unit label while a unit is controlled
    g_World.unit = Unit(1, 3, 2, 10, 0, 0);
    Labels(400, 300);
    // Each label pass hands its own number to the controlled unit's HUD, in order.
    EXPECT_EQ(g_World.unitPasses, (std::vector<int>{ 0, 1 }));
    // The XP line joins the local XP (1500) and the rank name.
    EXPECT_NE(m_HudFont.Find("1500 XP ( Level 4 )"), nullptr);
    EXPECT_EQ(m_LabelFont.Find("Enemy Rex"), nullptr);
}

TEST_F(GameHUD, TheClockShowsFor1500msAfterAChange)
{
    // Changed 1000 ms ago, inside the 1500 ms window, so the clock is drawn.
    g_World.clockChanged = m_Clock.m_Time - 1000.0;
    RenderScoreboard(1, 0);
    const FixedMetricFont::Text* text = m_ImpactFont.Find("Time is 1:07 PM");
    ASSERT_NE(text, nullptr);
    // The 15-character text is 105 pixels wide and centred on 960, so x ≈ 960 − 52.5 + 1 = 908.5.
    EXPECT_NEAR(text->x, 960.0 - 15 * 7 / 2.0 + 1.0, 1.0);   // the black copy first, one right
    EXPECT_EQ(text->y, 11);
    ClearDrawn();
    // At exactly 1500 ms the clock is already gone, so the window's end is exclusive.
    g_World.clockChanged = m_Clock.m_Time - 1500.0;
    RenderScoreboard(1, 0);
    EXPECT_EQ(m_ImpactFont.Find("Time is 1:07 PM"), nullptr);
}

TEST_F(GameHUD, TheOfflineScoreboardShowsTheRoundPanel)
{
    g_bShowScoreboard = 1;
    // 150 s after a round start of 0 gives "2 Minutes & 30 Seconds".
    m_Clock.m_Time = 150000.0;
    RenderScoreboard(0, 1);
    RenderScoreboard(1, 1);
    EXPECT_NE(m_HudFont.Find("Offline Practice"), nullptr);
    EXPECT_NE(m_ImpactFont.Find("Round Length: 2 Minutes & 30 Seconds"), nullptr);
    EXPECT_NE(m_ImpactFont.Find("Offline XP: 42"), nullptr);
    const auto boxes = Boxes();
    const bool panel = std::any_of(boxes.begin(), boxes.end(), [](const Box& b) {
        // The panel is the centred half of 1920 x 1080: corner (480, 270), size 960 x 540.
        return b.x == 480.0f && b.y == 270.0f && b.w == 960.0f && b.h == 540.0f && b.colour == 0xB9191919;
    });
    EXPECT_TRUE(panel);
}

TEST_F(GameHUD, TheHUDMessageShowsForItsDuration)
{
    // The text is shown as given: "%s%n" is drawn literally, not formatted.
    ShowHUDMessage("Picked up %s%n", 2250.0, 1.0f, 1);
    RenderGameHUD(&Gui());
    EXPECT_NE(m_HudFont.Find("Picked up %s%n"), nullptr);
    ClearDrawn();
    // Exactly 2250 ms later the message no longer shows, so the duration's end is exclusive.
    m_Clock.m_Time += 2250.0;
    RenderGameHUD(&Gui());
    EXPECT_EQ(m_HudFont.Find("Picked up %s%n"), nullptr);
}

TEST(GameHUDTexts, GaugesGearsAndCountdowns)
{
    // Full is green, empty is red and 50 mixes them (0x80 red, 0x7F green), all with alpha 0xA0.
    EXPECT_EQ(GaugeBarColour(100.0f), 0xA000FF00u);
    EXPECT_EQ(GaugeBarColour(50.0f), 0xA0807F00u);
    EXPECT_EQ(GaugeBarColour(0.0f), 0xA0FF0000u);
    char text[8];
    // Gear −1 shows "R"; gear 0 shows "1".
    FormatRobotGear(-1, text, sizeof(text));
    EXPECT_STREQ(text, "R");
    FormatRobotGear(0, text, sizeof(text));
    EXPECT_STREQ(text, "1");
    EXPECT_FLOAT_EQ(RobotRespawnSeconds(10000.0, 14000.0, 10000.0), 6.0f);
    // The countdown stops at 0 instead of going negative.
    EXPECT_FLOAT_EQ(RobotRespawnSeconds(10000.0, 30000.0, 10000.0), 0.0f);   // stops at 0, never counts up
    EXPECT_FLOAT_EQ(PadHintFade(100.0), 2.55f);
    EXPECT_FLOAT_EQ(PadHintFade(600.0), 25.5f * 0.25f);
    // Past 1000 ms the hint is fully faded.
    EXPECT_FLOAT_EQ(PadHintFade(1001.0), 0.0f);
}

// The robot's armour and energy gauges in the image pass: a dark backing
// 102 x 10 and a bar as many pixels long as the value, green at 100 and
// turning red as it falls; none for a dead robot, one without its dashboard,
// or in the main menu.
TEST_F(GameHUD, TheRobotsGaugesAreAsLongAsTheirValues)
{
    g_World.robotControlled = true;
    struct Case { uint8_t alive, hud; int menu; float armour, energy; bool drawn; };
    // Only a robot that is alive, has its dashboard and is seen outside the menu gets gauges; an
    // energy of 0 still draws a bar, 0 pixels long.
    const Case cases[] = {
        { 1, 1, 0, 100.0f, 50.0f, true },
        { 1, 1, 0, 30.0f, 0.0f, true },
        { 0, 1, 0, 100.0f, 100.0f, false },
        { 1, 0, 0, 100.0f, 100.0f, false },
        { 1, 1, 1, 100.0f, 100.0f, false },
    };
    for (const Case& c : cases)
    {
        g_World.robot = RobotDashboard{};
        g_World.robot.alive = c.alive;
        g_World.robot.hud = c.hud;
        g_World.robot.armour = c.armour;
        g_World.robot.energy = c.energy;
        Gui().menuScreen = c.menu;
        ClearDrawn();
        RenderProjectedMarkers(&Gui());
        // Put back straight after the render, so the next case and TearDown start with the menu
        // off.
        Gui().menuScreen = 0;
        auto find = [this](float x, float y, float w, float h, D3DCOLOR colour) {
            for (const Box& b : Boxes())
                if (b.x == x && b.y == y && b.w == w && b.h == h && b.colour == colour)
                    return true;
            return false;
        };
        // Armour sits 159 pixels and energy 119 pixels above the bottom of 1080: at y 921 and 961.
        const float armourY = 1080.0f - 159.0f, energyY = 1080.0f - 119.0f;
        EXPECT_EQ(find(43.0f, armourY, 102.0f, 10.0f, 0x96000000), c.drawn) << c.armour;
        // The bar starts one pixel inside the backing on each side and is as long in pixels as the
        // value.
        EXPECT_EQ(find(44.0f, armourY + 1.0f, c.armour, 8.0f, GaugeBarColour(c.armour)), c.drawn) << c.armour;
        EXPECT_EQ(find(44.0f, energyY + 1.0f, c.energy, 8.0f, GaugeBarColour(c.energy)), c.drawn) << c.energy;
    }
}

TEST_F(GameHUD, HelpCardsQueueOnceAndNotWhileConnected)
{
    EXPECT_TRUE(QueueHelpPopup(&g_Engine, 0, 2500.0));
    // Queuing the same card again is refused, even with a different delay.
    EXPECT_FALSE(QueueHelpPopup(&g_Engine, 0, 100.0));
    g_World.connected = true;
    // While connected nothing is queued, and no queued card becomes due.
    EXPECT_FALSE(QueueHelpPopup(&g_Engine, 4, 100.0));
    ASSERT_EQ(g_HelpPopups.size(), 1u);
    m_Clock.m_Time += 5000.0;
    UpdateHelpPopups(&g_Engine, 0);
    EXPECT_EQ(g_iCurrentHelpPopup, -1);   // nothing becomes due while connected
    g_World.connected = false;
    // Once disconnected, the due card becomes current, the page line reads 1 of 1 and the beep cue
    // plays once.
    UpdateHelpPopups(&g_Engine, 1);
    EXPECT_EQ(g_iCurrentHelpPopup, 0);
    EXPECT_NE(m_HudFont.Find("Viewing Help #1 of 1"), nullptr);
    EXPECT_EQ(g_World.cues, (std::vector<std::string>{ "Help_Popup_Beep" }));
}

TEST_F(GameHUD, PagingRunsOverTheShownCardsInQueueOrderAndStopsAtTheEnds)
{
    QueueHelpPopup(&g_Engine, 0, 100.0);
    QueueHelpPopup(&g_Engine, 4, 60000.0);   // not yet due, between two shown cards
    QueueHelpPopup(&g_Engine, 5, 200.0);
    m_Clock.m_Time += 1000.0;
    UpdateHelpPopups(&g_Engine, 1);
    // Cards 0 and 5 fall due within the same 1000 ms; card 4 stays pending.
    EXPECT_EQ(g_iHelpPopupsShown, 2);       // both due in this frame
    EXPECT_EQ(g_iHelpPopupsPending, 1);
    // Current is the queue position of card 5, not its card number.
    EXPECT_EQ(g_iCurrentHelpPopup, 2);      // the later in the queue
    EXPECT_NE(m_HudFont.Find("Viewing Help #2 of 2"), nullptr);
    struct Step { bool next; int32_t current; };
    // Next at the last shown card stays at 2; previous skips the pending position 1 and reaches 0;
    // previous at the start stays at 0; next jumps back to 2.
    for (const Step& s : { Step{ true, 2 }, Step{ false, 0 }, Step{ false, 0 }, Step{ true, 2 } })
    {
        g_World.nextHeld = s.next;
        g_World.previousHeld = !s.next;
        m_Clock.m_Time += 300.0;
        UpdateHelpPopups(&g_Engine, 0);
        EXPECT_EQ(g_iCurrentHelpPopup, s.current) << (s.next ? "next" : "previous");
    }
}
