// The HUD texts the player reads (name tags, the objectives panel, the
// soldier's status text and prompts, the hit flash) and what the HUD draws
// through recording drawing services.
#include "entities/EntityHud.h"
#include "entities/SoldierHud.h"

#include "engine/ConsoleVariables.h"
#include "engine/TextHelpers.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCombatServices.h"
#include "entities/EntityTable.h"
#include "entities/VehicleServices.h"
#include "world/ControlModes.h"
#include "world/Campaign.h"
#include "world/GameRules.h"
#include "world/GameplayEventTriggers.h"
#include "world/WeaponDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Reports the human physics type and is otherwise a plain CBaseEntity, so the fixture fills in
    // its name, health, cash, seat and inventory fields directly.
    class CHudEntity : public CBaseEntity
    {
    public:
        int32_t GetPhysicsType() override { return kPhysicsHuman; }
    };

    // One recorded draw-text call. The text is copied into a std::string, so it stays valid after
    // the caller's buffer is gone.
    struct DrawnText
    {
        float       x, y;
        D3DCOLOR    colour;
        std::string text;
    };
    // One recorded sprite draw. Only the sprite id, size and colour are kept; the position is
    // dropped and no test reads it.
    struct DrawnSprite
    {
        int32_t  sprite;
        float    width, height;
        D3DCOLOR colour;
    };

    // The hooks are captureless lambdas stored as function pointers, so they cannot capture and
    // must write to file-scope state. SetUp empties these buffers before each test.
    std::vector<DrawnText>   s_Texts;
    std::vector<DrawnSprite> s_Sprites;
    std::vector<std::string> s_DeathScreens;
    // The answer the in-front-of-camera hook gives. A test sets it false to check that nothing is
    // drawn behind the eye; SetUp resets it to true.
    bool                     s_InFront = true;

    // Starts from the game's services so any hook not replaced here keeps its game behaviour. It
    // then swaps in recorders and fixed answers, so every drawn position is predictable.
    HudDrawingServices RecordingHud()
    {
        HudDrawingServices s = kGameHudDrawingServices;
        s.m_pfnDrawText = [](int32_t, float x, float y, D3DCOLOR c, const char* t) {
            s_Texts.push_back({ x, y, c, t });
        };
        // Each character measures 10 pixels wide and every text 20 high. The ten characters of
        // "Bob (200m)" give 100 pixels, which the name-tag centring checks rely on.
        s.m_pfnTextExtent = [](int32_t, const char* t, int* w, int* h) {
            *w = 10 * static_cast<int>(strlen(t));
            *h = 20;
        };
        s.m_pfnDrawSprite = [](int32_t sprite, float, float, float w, float h, D3DCOLOR c) {
            s_Sprites.push_back({ sprite, w, h, c });
        };
        s.m_pfnDrawIcon = [](int32_t, float, float, float, D3DCOLOR, bool) {};
        // Every point projects to (500, 300) at depth 0.5 and reports success, so on-screen
        // positions in the tests are offsets from that point.
        s.m_pfnProject = [](const D3DXVECTOR3&, D3DXVECTOR3* screen) {
            *screen = D3DXVECTOR3(500, 300, 0.5f);
            return true;
        };
        s.m_pfnInFrontOfCamera = [](const D3DXVECTOR3&) { return s_InFront; };
        s.m_pfnScreenSize = [](float* w, float* h) { *w = 1920, *h = 1080; };
        s.m_pfnCameraYaw = [] { return 0.0f; };
        s.m_pfnCameraPosition = [] { return D3DXVECTOR3(0, 0, 0); };
        s.m_pfnIsHUDHidden = [] { return false; };
        s.m_pfnHeadsetHUD = [] { return false; };
        s.m_pfnScoreboardShown = [] { return false; };
        s.m_pfnPulse = [] { return 0; };
        s.m_pfnUpdateHelpPopups = [](uint8_t) {};
        return s;
    }

    // Looks for an exact match against the whole text of any recorded call; the order of the calls
    // does not matter.
    bool Drew(const std::string& text)
    {
        for (const DrawnText& t : s_Texts)
            if (t.text == text)
                return true;
        return false;
    }
}

class EntityHud : public testing::Test
{
protected:
    // Each global the tests change is saved before it is overwritten so TearDown can restore it.
    // These are the HUD and combat services, weapon rows 3, 4 and 10, and the GUI verbosity.
    void SetUp() override
    {
        s_Texts.clear();
        s_Sprites.clear();
        s_DeathScreens.clear();
        s_InFront = true;
        g_HudDrawingServices = RecordingHud();
        m_SavedCombat = g_EntityCombatServices;
        // Records only the countdown string; the tests count how many death screens were drawn.
        g_EntityCombatServices.m_pfnDrawDeathScreen = [](const char* countdown, const char*, bool) {
            s_DeathScreens.push_back(countdown);
        };
        g_EntityCombatServices.m_pfnIsHUDHidden = [] { return false; };
        for (int row : { 3, 4, 10 })
            m_SavedRows[row] = g_WeaponTable[row];
        // Row 3 is the ammunition-using rifle with a 30-round clip. Row 4 is named "Torch" and row
        // 10 "Hands", giving the three item formats of the status text.
        strcpy(g_WeaponTable[3].m_Name, "Rifle");
        g_WeaponTable[3].m_ClipSize = 30;
        g_WeaponTable[3].m_UsesAmmo = true;
        strcpy(g_WeaponTable[4].m_Name, "Torch");
        strcpy(g_WeaponTable[10].m_Name, "Hands");
        m_SavedVerbosity = gv_gui_verbosity;
        // Verbosity 0 selects the short status text, the one RenderSoldierHUD draws in the respawn
        // test.
        gv_gui_verbosity = 0.0f;
        strcpy(m_Soldier.m_Name, "Bob");
        m_Soldier.m_ID = 12;
        m_Soldier.m_Health = 87;
        m_Soldier.m_Cash = 1500;
        m_Soldier.m_State = 0;
        m_Soldier.m_Seat = -1;
        m_Soldier.m_CurrentSlot = 0;
        m_Soldier.m_bReloading = false;
        m_Soldier.m_Ragdoll = -1;
        // A last hit far in the past: by HitFlashAlpha's cases, the flash is already zero 300 ms
        // after a hit.
        m_Soldier.m_LastHitTime = -100000.0;
        // Slot 0 holds row 3 with 12 rounds in the clip and 60 in reserve, the numbers in "Rifle
        // (12 / 60)".
        m_Soldier.m_Inventory[0].m_Weapon = 3;
        m_Soldier.m_Inventory[0].m_Clip = 12;
        m_Soldier.m_Inventory[0].m_Reserve = 60;
    }
    void TearDown() override
    {
        // The drawing services go back to the game's table rather than to a saved copy; the combat
        // services and weapon rows go back to what SetUp saved.
        g_HudDrawingServices = kGameHudDrawingServices;
        g_EntityCombatServices = m_SavedCombat;
        for (int row : { 3, 4, 10 })
            g_WeaponTable[row] = m_SavedRows[row];
        gv_gui_verbosity = m_SavedVerbosity;
    }

    CHudEntity            m_Soldier;
    EntityCombatServices  m_SavedCombat;
    // Sized for the whole table, but only rows 3, 4 and 10 are saved and restored.
    WeaponDefinition      m_SavedRows[kMaxWeapons];
    float                 m_SavedVerbosity = 0.0f;
};

TEST_F(EntityHud, NameTagsInMetresAndKilometres)
{
    struct Case { float distance; const char* text; };
    // The cases fit a tag distance of one sixth of the camera distance. 1200 / 6 gives 200m, 5994
    // / 6 gives 999m, and 6000 / 6 = 1000 switches to kilometres as 1.00km; 6600 gives 1.10km. A
    // distance of 5 shows 0m.
    const Case kCases[] = {
        { 1200.0f, "Bob (200m)" }, { 6600.0f, "Bob (1.10km)" }, { 5994.0f, "Bob (999m)" }, { 6000.0f, "Bob (1.00km)" },
        { 5.0f, "Bob (0m)" },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(FormatNameTag("Bob", c.distance), c.text) << c.distance;

    // Drawn centred over the point, dark copy first; nothing behind the eye.
    m_Soldier.m_CameraDistance = 1200.0f;
    RenderEntityNameTag(&m_Soldier);
    ASSERT_EQ(s_Texts.size(), 2u);
    EXPECT_EQ(s_Texts[0].colour, D3DCOLOR_ARGB(190, 0, 0, 0));
    EXPECT_EQ(s_Texts[1].colour, D3DCOLOR_ARGB(255, 255, 255, 255));
    // x is 500 less half of the 100-pixel width. y is 300 less half of the 20-pixel height, less a
    // further 15 that lifts the tag above the point.
    EXPECT_FLOAT_EQ(s_Texts[1].x, 500.0f - 50.0f);           // "Bob (200m)" is 100 pixels wide here
    EXPECT_FLOAT_EQ(s_Texts[1].y, 300.0f - 10.0f - 15.0f);
    // The dark shadow copy sits one pixel left of and one pixel below the white text.
    EXPECT_FLOAT_EQ(s_Texts[0].x, s_Texts[1].x - 1.0f);
    EXPECT_FLOAT_EQ(s_Texts[0].y, s_Texts[1].y + 1.0f);
    s_Texts.clear();
    s_InFront = false;
    RenderEntityNameTag(&m_Soldier);
    EXPECT_TRUE(s_Texts.empty());
}

TEST_F(EntityHud, ObjectiveLinesFollowTheGameMode)
{
    const std::string none[4] = { "NONE", "NONE", "NONE", "NONE" };
    // When all four objective names are "NONE", the panel holds a single line.
    EXPECT_EQ(BuildObjectiveLines(none, 1, ObjectiveCounts()), std::vector<std::string>{ "NO CURRENT OBJECTIVES" });

    const std::string two[4] = { "Rob the bank", "NONE", "Escape", "NONE" };
    ObjectiveCounts c;
    c.gangstersAtVan = 2;
    c.gangsters = 5;
    struct Case { double elapsedS; const char* line; };
    // The countdown is the remaining time out of 120 s: 70 s elapsed leaves 0:50. Once past 120 s,
    // the negative remaining time shows as 0:00.
    const Case kHeist[] = {
        { 70.0, "Reach Getaway Van in 0:50!\n2 of 5 Gangsters at Van." },
        { 115.0, "Reach Getaway Van in 0:05!\n2 of 5 Gangsters at Van." },
        { 0.0, "Reach Getaway Van in 2:00!\n2 of 5 Gangsters at Van." },
        { 200.0, "Reach Getaway Van in 0:00!\n2 of 5 Gangsters at Van." },
    };
    for (const Case& h : kHeist)
    {
        c.remainingMs = 120000.0 - h.elapsedS * 1000.0;
        const std::vector<std::string> lines = BuildObjectiveLines(two, 1, c);
        // Under the header come two copies of the mode line, one per objective that is not "NONE".
        // The objective names themselves ("Rob the bank", "Escape") are not in the lines.
        EXPECT_EQ(lines, (std::vector<std::string>{ "CURRENT OBJECTIVES", h.line, h.line })) << h.elapsedS;
    }

    ObjectiveCounts v;
    v.bikers = 4;
    v.copsNear = 2;
    EXPECT_EQ(FormatObjectiveLine(0, v), "4 Bikers Alive\n2 Cops Near You");
    v.copsAfter = 1;
    // The starred cops-after line appears only once copsAfter is nonzero. Mode 3 ignores the
    // counts entirely.
    EXPECT_EQ(FormatObjectiveLine(0, v), "4 Bikers Alive\n2 Cops Near You\n*1 Cops After You*");
    v.cityShare = 37;
    EXPECT_EQ(FormatObjectiveLine(2, v), "Take control of territory.\nYour gang controls 37% of city.");
    EXPECT_EQ(FormatObjectiveLine(3, v), "No Gang Association.\nNo Vehicle Owned.");
}

// Markers sit on the circle of radius 120 s around (128 s, 128 s); points
// within the nearest distance of the camera (x-z plane only) get none.
// Each line of the interaction list names its event, not the text the
// interaction carries.
TEST_F(EntityHud, InteractionListNamesTheEvents)
{
    GameplayInteraction talk{};
    talk.m_Type = GAMEPLAY_EVENT_TALK;
    talk.m_Target = -1;
    std::strcpy(talk.m_Text, "Hello there");
    m_Soldier.m_Interactions.push_back(talk);
    RenderObjectivesHUD(&m_Soldier, false, 3.0f, 10.0f);
    m_Soldier.m_Interactions.clear();
    // The list numbers its entries from 1.
    EXPECT_TRUE(Drew("1: Talk"));
    EXPECT_FALSE(Drew("1: Hello there"));
}

// The vehicles' HUD draws the controlled entity's objectives panel and
// respawn screen.
TEST_F(EntityHud, VehicleHudDrawsTheControlledEntitysPanelAndRespawnScreen)
{
    GameplayInteraction talk{};
    talk.m_Type = GAMEPLAY_EVENT_TALK;
    talk.m_Target = -1;
    m_Soldier.m_Interactions.push_back(talk);
    // The vehicle hooks take no entity and draw for g_pControlledEntity. TearDown does not reset
    // this global, so the test clears it itself.
    g_pControlledEntity = &m_Soldier;
    kGameVehicleServices.m_pfnRenderObjectivesHUD(0);
    EXPECT_TRUE(Drew("1: Talk"));
    m_Soldier.m_State = kStateDead;
    // Once the soldier is dead, the respawn hook goes through the death-screen hook exactly once.
    kGameVehicleServices.m_pfnRenderRespawnScreen(0);
    EXPECT_EQ(s_DeathScreens.size(), 1u);
    g_pControlledEntity = nullptr;
    m_Soldier.m_Interactions.clear();
}

TEST_F(EntityHud, RadarMarkersOnTheirCircle)
{
    const D3DXVECTOR3 camera(0, 500, 0), player(0, 0, 0);
    D3DXVECTOR2 at;
    // The first point lies 90 from the camera in the x-z plane, inside the nearest distance of
    // 100, so it gets no marker. The point at 50 passes with a nearest distance of 10.
    EXPECT_FALSE(RadarMarkerPosition(player, D3DXVECTOR3(90, -400, 0), camera, 0.0f, 1.0f, 100.0f, &at));
    ASSERT_TRUE(RadarMarkerPosition(player, D3DXVECTOR3(50, 0, 0), camera, 0.0f, 1.0f, 10.0f, &at));   // a biker
    struct Case { D3DXVECTOR3 point; float yaw; float s; };
    const Case kCases[] = { { D3DXVECTOR3(300, 0, 0), 0.0f, 1.0f }, { D3DXVECTOR3(-200, 0, 700), 45.0f, 0.5f },
                            { D3DXVECTOR3(0, 0, -150), 200.0f, 2.0f } };
    for (const Case& c : kCases)
    {
        ASSERT_TRUE(RadarMarkerPosition(player, c.point, camera, c.yaw, c.s, 100.0f, &at));
        // For scale s the centre is (128 s, 128 s) and the radius 120 s. At s = 0.5, for example,
        // the marker lies 60 from (64, 64).
        const float dx = at.x - 128.0f * c.s, dy = at.y - 128.0f * c.s;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 120.0f * c.s, 0.01f);
    }
    // Turning the camera turns the marker.
    D3DXVECTOR2 turned;
    RadarMarkerPosition(player, D3DXVECTOR3(300, 0, 0), camera, 90.0f, 1.0f, 100.0f, &turned);
    RadarMarkerPosition(player, D3DXVECTOR3(300, 0, 0), camera, 0.0f, 1.0f, 100.0f, &at);
    // The same point seen with camera yaws of 0 and 90 must move the marker by more than 100
    // pixels, summed over x and y.
    EXPECT_GT(std::fabs(turned.x - at.x) + std::fabs(turned.y - at.y), 100.0f);
}

TEST_F(EntityHud, BaseHudNamesTheControlledEntity)
{
    // Without the second flag nothing is drawn. With it, a shadow copy at x = 1 comes first and
    // the text at x = 2 second.
    RenderEntityHUD(&m_Soldier, false);
    EXPECT_TRUE(s_Texts.empty());
    RenderEntityHUD(&m_Soldier, true);
    ASSERT_EQ(s_Texts.size(), 2u);
    EXPECT_EQ(s_Texts[1].text, "Controlling entity Bob, ID #12");
    EXPECT_FLOAT_EQ(s_Texts[0].x, 1.0f);
    EXPECT_FLOAT_EQ(s_Texts[1].x, 2.0f);
}

TEST_F(EntityHud, SoldierStatusTextByItem)
{
    // The expected strings end at "Cash: " and take the currency text from FormatCurrency, so the
    // check does not depend on how the currency is formatted.
    const std::string cash = FormatCurrency(1500);
    struct Case { int32_t row; const char* expected; };
    const Case kCases[] = {
        { 3, "Health: 87\nItem: Rifle (12 / 60)\nCash: " },
        { 4, "Health: 87\nItem: Torch (100% Battery)\nCash: " },
        { 10, "Health: 87\nItem: Hands\nCash: " },
    };
    for (const Case& c : kCases)
    {
        m_Soldier.m_Inventory[0].m_Weapon = c.row;
        EXPECT_EQ(BuildSoldierStatusText(&m_Soldier, 0.0f), std::string(c.expected) + cash) << c.row;
    }
    m_Soldier.m_Inventory[0].m_Weapon = 3;
    // A suit power of 0.756 shows as 75%, truncated rather than rounded. Controller state 5 is
    // named SWIMMING.
    m_Soldier.m_SuitPower = 0.756f;
    m_Soldier.m_CharacterState.m_ControllerState = 5;
    const std::string verbose = BuildSoldierStatusText(&m_Soldier, 1.0f);
    EXPECT_NE(verbose.find("Suit Power: 75%\nItem: Rifle\nAmmo: 12 / 60\n"), std::string::npos);
    EXPECT_NE(verbose.find("Controller State: SWIMMING\nLinear Velocity: (0.00, 0.00, 0.00)\nMaterial: "),
              std::string::npos);
    // Negative verbosity, or a dead soldier, gives an empty text.
    EXPECT_EQ(BuildSoldierStatusText(&m_Soldier, -1.0f), "");
    m_Soldier.m_State = kStateDead;
    EXPECT_EQ(BuildSoldierStatusText(&m_Soldier, 0.0f), "");

    // States 0 to 5 have names; 6 and any negative value give "UNKNOWN".
    EXPECT_STREQ(GetControllerStateName(0), "ON GROUND");
    EXPECT_STREQ(GetControllerStateName(3), "CLIMBING");
    EXPECT_STREQ(GetControllerStateName(6), "UNKNOWN");
    EXPECT_STREQ(GetControllerStateName(-1), "UNKNOWN");
}

TEST_F(EntityHud, ReloadPromptAndHitFlash)
{
    // The prompt depends on the reserve passed in: 60 gives the key prompt, 0 gives "OUT OF
    // AMMO!".
    EXPECT_EQ(BuildReloadPrompt(60, "R"), "Press 'R' key to reload!");
    EXPECT_EQ(BuildReloadPrompt(0, "R"), "OUT OF AMMO!");
    EXPECT_FALSE(ReloadPromptShown(&m_Soldier, false));   // the clip holds rounds
    m_Soldier.m_Inventory[0].m_Clip = 0;
    EXPECT_TRUE(ReloadPromptShown(&m_Soldier, false));
    EXPECT_FALSE(ReloadPromptShown(&m_Soldier, true));    // the scoreboard covers it

    // The row's reloadable flag decides, not its clip size.
    WeaponDefinition& row = g_WeaponTable[m_Soldier.m_Inventory[0].m_Weapon];
    // The row is changed only for the next checks and copied back straight after, so the later
    // checks see it as SetUp left it.
    const WeaponDefinition saved = row;
    row.m_UsesAmmo = false;
    EXPECT_FALSE(ReloadPromptShown(&m_Soldier, false));
    row.m_UsesAmmo = true;
    row.m_ClipSize = 0;
    EXPECT_TRUE(ReloadPromptShown(&m_Soldier, false));
    row = saved;

    // Seat -1 from SetUp means unseated; any seat from 0 up hides the prompt.
    m_Soldier.m_Seat = 0;
    EXPECT_FALSE(ReloadPromptShown(&m_Soldier, false));

    struct Flash { double after; int32_t alpha; };
    // The expected alphas fit a fade from 128 over 300 ms with truncation: 128 at the hit, 64 at
    // 150 ms, and 128 × 1/300 ≈ 0.43 → 0 at 299 ms.
    for (const Flash& f : { Flash{ 0, 128 }, Flash{ 150, 64 }, Flash{ 299, 0 }, Flash{ 300, 0 }, Flash{ 5000, 0 } })
        EXPECT_EQ(HitFlashAlpha(1000.0 + f.after, 1000.0), f.alpha) << f.after;
}

// A dead soldier shows no status text and no status panel, only the respawn
// screen; a living one shows its status text in black, then white.
TEST_F(EntityHud, DeadSoldierShowsOnlyTheRespawnScreen)
{
    // The status text drawn must be exactly what BuildSoldierStatusText builds at verbosity 0, the
    // value SetUp sets.
    RenderSoldierHUD(&m_Soldier, SOLDIER_HUD_TEXT);
    const std::string status = BuildSoldierStatusText(&m_Soldier, 0.0f);
    ASSERT_TRUE(Drew(status));
    EXPECT_TRUE(s_DeathScreens.empty());

    s_Texts.clear();
    m_Soldier.m_State = kStateDead;
    RenderSoldierHUD(&m_Soldier, SOLDIER_HUD_TEXT);
    // When dead, the text pass and the sprite pass each draw the respawn screen once, giving two
    // entries. Neither draws text or the status panel sprite.
    RenderSoldierHUD(&m_Soldier, SOLDIER_HUD_SPRITES);
    EXPECT_FALSE(Drew(status));
    EXPECT_TRUE(s_Texts.empty());
    for (const DrawnSprite& s : s_Sprites)
        EXPECT_NE(s.sprite, HUD_SPRITE_STATUS_PANEL);
    EXPECT_EQ(s_DeathScreens.size(), 2u);
}
