// tests/entities/VehicleHudTest.cpp
//
// The vehicle HUD through a font that records what it draws: the text
// block with its shadow, the gear and weapon texts, the verbose text, a
// dead vehicle's empty HUD, and the damage warning's rules.
#include "entities/VehicleHud.h"

#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "entities/TreadedVehicleEntity.h"
#include "entities/VehicleServices.h"
#include "platform/d3d9/D3DXFont.h"
#include "tests/support/TextRecordingFont.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // The service callbacks set in SetUp are lambdas without captures, so they reach this
    // fixture's font and its beep count through these file statics, which SetUp points at the
    // current fixture's members before each test.
    TextRecordingFont* s_pRecording = nullptr;
    CD3DFont*          s_pFont = nullptr;
    int                s_Beeps = 0;

    class VehicleHudTest : public EntityHarnessTest
    {
    protected:
        VehicleHudTest() { m_Settings.m_bPhysics = false; m_Settings.m_bCity = false; }
        void SetUp() override
        {
            EntityHarnessTest::SetUp();
            m_SavedServices = g_VehicleServices;
            m_SavedVerbosity = gv_gui_verbosity;
            m_Font.m_pFont = &m_Recording;
            s_pRecording = &m_Recording;
            s_pFont = &m_Font;
            s_Beeps = 0;
            // Set far in the past so that the first warning a test checks is not held back by the
            // 2000 ms limit from an earlier test.
            g_LastDamageWarningTime = -1.0e9;
            g_VehicleServices.m_pfnHUDFont = [] { return s_pFont; };
            // The y positions expected below are worked from this 800 by 600 screen.
            g_VehicleServices.m_pfnScreenSize = [](int32_t* w, int32_t* h) { *w = 800; *h = 600; };
            g_VehicleServices.m_pfnDrawSprite = [](float, float, float, float, D3DCOLOR) {};
            // Only this cue name counts as a beep; other cues are ignored.
            g_VehicleServices.m_pfnPlayCue = [](const char* name) {
                if (std::string(name) == "VehicleDamageWarningBeep1")
                    ++s_Beeps;
            };
            // Full health of 2000 gives the 100% shown in the first text case.
            m_Car.m_Type = 175;
            m_Car.m_Health = 2000;
        }
        void TearDown() override
        {
            m_Font.m_pFont = nullptr;   // not the font's to release
            g_VehicleServices = m_SavedServices;
            gv_gui_verbosity = m_SavedVerbosity;
            EntityHarnessTest::TearDown();
        }

        // The list is cleared first, so each call returns only the texts of this one render.
        std::vector<TextRecordingFont::Text> Draw()
        {
            m_Recording.m_Texts.clear();
            RenderVehicleHUD(m_Car, 1);
            return m_Recording.m_Texts;
        }

        TextRecordingFont     m_Recording;
        CD3DFont              m_Font{ "Verdana", 7, 0 };
        CTreadedVehicleEntity m_Car;
        VehicleServices       m_SavedServices{};
        float                 m_SavedVerbosity = 0.0f;
    };
}

TEST_F(VehicleHudTest, TextShowsHealthSpeedRpmGearAndWeapon)
{
    // The cases show the formatting: speed and RPM are cut toward zero (35.7 gives 35, -4.5 gives
    // -4), the whole part of m_Gear plus one is shown (0.0 gives 1, 2.6 gives 3), a set reverse
    // flag shows Reverse instead, and health is a percent of 2000 (1500 gives 75%).
    const struct Case
    {
        int32_t     type;
        int32_t     health;
        float       speed;
        float       rpm;
        float       gear;
        uint8_t     reverse;
        const char* text;
    } cases[] = {
        { 175, 2000, 35.7f, 2500.4f, 0.0f, 0,
          "Health: 2000 [ 100% ]\nSpeed: 35 MPH\nRPM: 2500\nCurrent Gear: 1\nWeapon: NONE" },
        { VEHICLE_TYPE_TANK, 1000, 12.0f, 800.0f, 2.6f, 0,
          "Health: 1000 [ 50% ]\nSpeed: 12 MPH\nRPM: 800\nCurrent Gear: 3\nWeapon: 120mm Cannon" },
        { VEHICLE_TYPE_HUMMER, 1500, -4.5f, 900.0f, 3.0f, 1,
          "Health: 1500 [ 75% ]\nSpeed: -4 MPH\nRPM: 900\nCurrent Gear: Reverse\nWeapon: .50 Cal Machine Gun" },
    };
    for (const Case& c : cases)
    {
        m_Car.m_Type = static_cast<int16_t>(c.type);
        m_Car.m_Health = c.health;
        m_Car.m_VehicleSpeed = c.speed;
        m_Car.m_EngineRPM = c.rpm;
        m_Car.m_Gear = c.gear;
        m_Car.m_bReverseGear = c.reverse;
        const auto texts = Draw();
        // One draw for the shadow and one for the text, in that order.
        ASSERT_EQ(texts.size(), 2u) << c.text;
        // Black shadow at x 4, the text in white of alpha 200 one pixel up
        // and to the left; the block's bottom 25 pixels above the screen's.
        EXPECT_EQ(texts[0].text, c.text);
        EXPECT_EQ(texts[0].colour, 0xFF000000u);
        EXPECT_EQ(texts[0].x, 4);
        // With the 600-pixel screen this is 516 for the shadow, so 515 for the text.
        EXPECT_EQ(texts[0].y, 600 + 1 - (60 + 25));
        EXPECT_EQ(texts[1].text, c.text);
        EXPECT_EQ(texts[1].colour, 0xC8FFFFFFu);
        EXPECT_EQ(texts[1].x, 3);
        EXPECT_EQ(texts[1].y, texts[0].y - 1);
    }
}

TEST_F(VehicleHudTest, VerboseTextAndDeadVehicle)
{
    // Verbosity 1 swaps the stats for the detailed line, a negative verbosity draws nothing, and a
    // dead car draws nothing even at verbosity 0.
    gv_gui_verbosity = 1.0f;
    auto texts = Draw();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Detailed vehicle stat output here!");
    gv_gui_verbosity = -1.0f;
    EXPECT_TRUE(Draw().empty());
    gv_gui_verbosity = 0.0f;
    m_Car.m_State = kStateDead;
    EXPECT_TRUE(Draw().empty());
}

// At a fifth of the health the warning sounds, at most once per 2000 ms
// over all vehicles; above it, or dead, never.
TEST_F(VehicleHudTest, DamageWarningRules)
{
    // Traced: 401 lies above a fifth of 2000 and stays silent; 400 beeps at 10000; at 11000 and at
    // exactly 12000 less than or just 2000 ms have passed, so no beep; 12000.5 beeps; a dead boat
    // never beeps.
    const struct { int32_t health; bool dead; double at; bool beeps; } steps[] = {
        { 401, false, 10000.0, false }, { 400, false, 10000.0, true }, { 400, false, 11000.0, false },
        { 100, false, 12000.0, false }, { 100, false, 12000.5, true }, { 100, true, 20000.0, false },
    };
    for (const auto& s : steps)
    {
        m_Car.m_Health = s.health;
        m_Car.m_State = s.dead ? kStateDead : 0;
        EXPECT_EQ(SoundDamageWarning(m_Car, s.at), s.beeps) << s.health << " at " << s.at;
    }
    // Both beeps also reached the cue callback, one per returned true.
    EXPECT_EQ(s_Beeps, 2);
}

TEST_F(VehicleHudTest, TargetLabelsByTeam)
{
    // With the third argument 0, a fourth of 255 gives no prefix, 0 gives FRIENDLY and 1 gives
    // ENEMY.
    EXPECT_EQ(MakeTargetLabel("Soldier", 80, 0, 255), "Soldier ( 80 HP )");
    EXPECT_EQ(MakeTargetLabel("Soldier", 80, 0, 0), "FRIENDLY Soldier ( 80 HP )");
    EXPECT_EQ(MakeTargetLabel("Tank", 1200, 0, 1), "ENEMY Tank ( 1200 HP )");
}
