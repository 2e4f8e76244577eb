// tests/entities/HelicopterEntityTest.cpp
//
// The helicopter's own frame: it flies its path held at the cruising
// height, the dropship drops its troops one every 500 ms while its doors
// stand open (none on a connected client, whose server drops them), a dead
// helicopter does nothing, the landing heights, the rotor wash's reach and
// the flight keys.
#include "entities/HelicopterEntity.h"

#include "engine/DirectInput.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "entities/VehicleServices.h"
#include "tests/entities/CraftEntityTest.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
    std::vector<std::string> s_Cues;

    class HelicopterEntityTest : public CraftEntityTest
    {
    protected:
        HelicopterEntityTest() : CraftEntityTest(kPhysicsHelicopter, { 9, 15, 184 }) {}
        void SetUp() override
        {
            CraftEntityTest::SetUp();
            if (HasFatalFailure())
                return;
            m_pHarness->SetPhysicsType(kDropshipTroopType, kPhysicsHuman);
            m_pHarness->SetPhysicsType(kDropshipTroopTypeTeam1, kPhysicsHuman);
            Services().waterHeight = 1000;
            m_SavedVehicleServices = g_VehicleServices;
            s_Cues.clear();
            g_VehicleServices.m_pfnIsTextEntryActive = [] { return false; };
            g_VehicleServices.m_pfnPlay3DCue = [](const char* name, const D3DXVECTOR3&) { s_Cues.push_back(name); };
        }
        void TearDown() override
        {
            memset(g_Engine.m_DirectInput.m_KeyState, 0, sizeof(g_Engine.m_DirectInput.m_KeyState));
            g_VehicleServices = m_SavedVehicleServices;
            CraftEntityTest::TearDown();
        }

        CHelicopterEntity* Helicopter(int32_t type, const D3DXVECTOR3& at, uint8_t team = 255)
        {
            return SpawnCraft<CHelicopterEntity>(type, at, team);
        }

        // The soldiers in the table, by slot.
        std::set<int32_t> Soldiers() const
        {
            std::set<int32_t> slots;
            for (int32_t slot = 0; slot < kMaxEntities; ++slot)
                if (g_pEntities[slot] != nullptr && g_pEntities[slot]->GetPhysicsType() == kPhysicsHuman)
                    slots.insert(slot);
            return slots;
        }

        struct Drop
        {
            double  time;
            int32_t slot;
        };

        // Runs frames and notes each soldier that appears, with the time.
        std::vector<Drop> RunAndCollectDrops(int frames)
        {
            std::vector<Drop> drops;
            std::set<int32_t> known = Soldiers();
            for (int i = 0; i < frames; ++i)
            {
                m_pHarness->StepFrames(1);
                for (int32_t slot : Soldiers())
                    if (known.insert(slot).second)
                        drops.push_back({ Now(), slot });
            }
            return drops;
        }

        VehicleServices m_SavedVehicleServices{};
    };
}

// Along its path the helicopter is held at 1773.5 whatever its start, and
// it reaches the path's end, where the path is let go.
TEST_F(HelicopterEntityTest, FliesItsPathAtTheCruisingHeight)
{
    CHelicopterEntity* helicopter = Helicopter(HELICOPTER_TYPE_GUNSHIP, D3DXVECTOR3(0.0f, 1600.0f, 0.0f));
    ASSERT_NE(helicopter, nullptr);
    helicopter->m_Size = 100.0f;
    helicopter->SetHeading(0.0f);
    const D3DXVECTOR3 points[] = { D3DXVECTOR3(0.0f, kGround, 0.0f), D3DXVECTOR3(300.0f, kGround, 0.0f),
                                   D3DXVECTOR3(600.0f, kGround, 60.0f), D3DXVECTOR3(900.0f, kGround, 60.0f) };
    helicopter->AllocateEmptyPath(3, 2);
    for (int i = 0; i < 4; ++i)
        helicopter->SetPathPoint(i, points[i].x, points[i].y, points[i].z);
    helicopter->FinishPath();
    helicopter->m_State = 2;

    int frames = 0;
    while (helicopter->m_pPath != nullptr && frames < 2000)
    {
        m_pHarness->StepFrames(1);
        ++frames;
        ASSERT_FLOAT_EQ(helicopter->m_vPosition.y, kHelicopterCruiseHeight) << "frame " << frames;
    }
    ASSERT_LT(frames, 2000) << "the path was never finished";
    const float left = std::hypot(helicopter->m_vPosition.x - points[3].x, helicopter->m_vPosition.z - points[3].z);
    EXPECT_LE(left, helicopter->m_Size * 0.225f * 2.5f + 5.0f);
    EXPECT_FLOAT_EQ(helicopter->m_AltitudeOverGround, kHelicopterCruiseHeight - kGround);
    EXPECT_GT(helicopter->m_AuxAngle, 0.0f);   // the rotor turned
}

// With the doors fully open the dropship drops a soldier of its team every
// 500 ms, 75 units behind it on the ground, until its 16 are gone; then the
// doors shut and no more come. The troops' weapon ids lie below the weapon
// table's given range, so they land unarmed.
TEST_F(HelicopterEntityTest, DropshipDropsItsTroopsWithDoorsOpen)
{
    const struct { uint8_t team; int16_t troopType; } cases[] = {
        { 0, kDropshipTroopType },
        { 1, kDropshipTroopTypeTeam1 },
    };
    for (const auto& c : cases)
    {
        CBaseEntity* plain = m_pHarness->Spawn(c.troopType, D3DXVECTOR3(-500.0f, kGround, 0.0f));
        ASSERT_NE(plain, nullptr);
        const int32_t unarmedWeapon = plain->m_Inventory[0].m_Weapon;
        RemoveEntity(g_pEntities[plain->m_ID], false);

        CHelicopterEntity* dropship =
            Helicopter(HELICOPTER_TYPE_DROPSHIP, D3DXVECTOR3(100.0f, kHelicopterCruiseHeight, 50.0f), c.team);
        ASSERT_NE(dropship, nullptr);
        dropship->SetHeading(0.0f);   // forward along +x
        EXPECT_TRUE(RunAndCollectDrops(40).empty()) << "doors shut";

        dropship->m_bOpen = true;
        const std::vector<Drop> drops = RunAndCollectDrops(900);
        ASSERT_EQ(drops.size(), static_cast<size_t>(kDropshipTroops));
        for (size_t i = 0; i < drops.size(); ++i)
        {
            if (i > 0)
                EXPECT_DOUBLE_EQ(drops[i].time - drops[i - 1].time, kTroopDropMs) << i;
            const CBaseEntity* soldier = g_pEntities[drops[i].slot];
            ASSERT_NE(soldier, nullptr);
            EXPECT_EQ(soldier->m_Type, c.troopType);
            EXPECT_EQ(soldier->m_Team, c.team);
            EXPECT_EQ(soldier->m_Inventory[0].m_Weapon, unarmedWeapon);
        }
        const CBaseEntity* first = g_pEntities[drops[0].slot];
        // Behind along the flat forward axis, which the hover sway leans a little.
        EXPECT_NEAR(first->m_vSpawnPosition.x, 100.0f - kTroopDropDistance, 0.1f);
        EXPECT_NEAR(first->m_vSpawnPosition.z, 50.0f, 0.1f);
        EXPECT_FLOAT_EQ(first->m_vSpawnPosition.y, kGround);
        EXPECT_EQ(dropship->m_TroopsLeft, 0);
        EXPECT_FALSE(dropship->m_bOpen);
        EXPECT_TRUE(RunAndCollectDrops(100).empty());
        for (const Drop& drop : drops)
            RemoveEntity(g_pEntities[drop.slot], false);
        RemoveEntity(g_pEntities[dropship->m_ID], false);
    }
}

// On a client connected to a server the dropship drops nothing: the
// server's dropship fills the shared slots and the client is sent them.
TEST_F(HelicopterEntityTest, ConnectedClientDropsNoTroops)
{
    CHelicopterEntity* dropship =
        Helicopter(HELICOPTER_TYPE_DROPSHIP, D3DXVECTOR3(0.0f, kHelicopterCruiseHeight, 0.0f), 0);
    ASSERT_NE(dropship, nullptr);
    Services().connected = true;
    dropship->m_bOpen = true;
    EXPECT_TRUE(RunAndCollectDrops(400).empty());
    EXPECT_EQ(dropship->m_TroopsLeft, kDropshipTroops);
    Services().connected = false;
}

// A dead helicopter neither moves, nor drops troops, nor updates its height.
TEST_F(HelicopterEntityTest, DeadHelicopterDoesNothing)
{
    CHelicopterEntity* dropship = Helicopter(HELICOPTER_TYPE_DROPSHIP, D3DXVECTOR3(0.0f, 1700.0f, 0.0f), 0);
    ASSERT_NE(dropship, nullptr);
    dropship->AllocateEmptyPath(1, 2);
    dropship->SetPathPoint(0, 0.0f, kGround, 0.0f);
    dropship->SetPathPoint(1, 500.0f, kGround, 0.0f);
    dropship->FinishPath();
    dropship->m_bOpen = true;
    dropship->m_State = kStateDead;
    dropship->m_Throttle = 1.0f;
    EXPECT_TRUE(RunAndCollectDrops(200).empty());
    EXPECT_EQ(dropship->m_vPosition, D3DXVECTOR3(0.0f, 1700.0f, 0.0f));
    EXPECT_FLOAT_EQ(dropship->m_AltitudeOverGround, 0.0f);
    EXPECT_EQ(dropship->m_TroopsLeft, kDropshipTroops);
}

// Below its landing height a helicopter sits level on it (type 15 higher);
// above it the up axis leans with the velocity, and the forward axis keeps
// the heading.
TEST_F(HelicopterEntityTest, LandingHeightsAndTilt)
{
    const struct { int32_t type; float y; float expected; bool level; } cases[] = {
        { HELICOPTER_TYPE_TALL, 1530.0f, kGround + 16.0f, true },
        { HELICOPTER_TYPE_GUNSHIP, 1530.0f, kGround + 8.3f, true },
        { HELICOPTER_TYPE_DROPSHIP, 1500.0f, kGround + 8.3f, true },
        { HELICOPTER_TYPE_DROPSHIP, 1700.0f, 1700.0f, false },
    };
    for (const auto& c : cases)
    {
        CHelicopterEntity* helicopter = Helicopter(c.type, D3DXVECTOR3(0.0f, c.y, 0.0f));
        ASSERT_NE(helicopter, nullptr);
        helicopter->m_Heading = 90.0f;
        helicopter->m_vMoveVelocity = D3DXVECTOR3(0.0f, 0.0f, 1.5f);
        helicopter->UpdateAltitude();
        EXPECT_FLOAT_EQ(helicopter->m_vPosition.y, c.expected) << c.type << " " << c.y;
        EXPECT_FLOAT_EQ(helicopter->m_AltitudeOverGround, std::fabs(kGround - c.y)) << c.type;
        const float upY = helicopter->m_matOrientation(1, 1);
        if (c.level)
            EXPECT_FLOAT_EQ(upY, 1.0f);
        else
            EXPECT_LT(upY, 0.95f);
        EXPECT_GT(helicopter->m_matOrientation(2, 2), 0.8f);   // heading 90: forward along +z
        RemoveEntity(g_pEntities[helicopter->m_ID], false);
    }
}

TEST_F(HelicopterEntityTest, RotorWashReach)
{
    const struct { float distance; bool inView; int32_t repetitions; } cases[] = {
        { 100.0f, false, 6 }, { 400.0f, true, 6 },   { 401.0f, true, 4 },   { 401.0f, false, 0 },
        { 1000.0f, true, 4 }, { 1001.0f, true, 2 }, { 2500.0f, true, 2 },  { 2501.0f, true, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetRotorWashRepetitions(c.distance, c.inView), c.repetitions) << c.distance << " " << c.inView;
}

// Low over the ground the dropship raises dust, and spray when the water
// lies above the wash level; a high one raises nothing.
TEST_F(HelicopterEntityTest, RotorWashOverGroundAndWater)
{
    const struct { float height; int32_t water; int32_t kind; bool any; } cases[] = {
        { kGround + 20.0f, 1000, 10, true },
        { kGround + 20.0f, 1540, 15, true },
        { kGround + 150.0f, 1000, 10, false },
    };
    for (const auto& c : cases)
    {
        Services().particles.clear();
        Services().waterHeight = c.water;
        CHelicopterEntity* dropship = Helicopter(HELICOPTER_TYPE_DROPSHIP, D3DXVECTOR3(0.0f, c.height, 0.0f));
        ASSERT_NE(dropship, nullptr);
        m_pHarness->SetCamera(D3DXVECTOR3(0.0f, 1600.0f, -50.0f));
        m_pHarness->StepFrames(20);
        EXPECT_EQ(Services().CountParticles(c.kind) > 0, c.any) << c.height << " " << c.water;
        RemoveEntity(g_pEntities[dropship->m_ID], false);
    }
}

// The fixed keys: the later key of each pair wins.
TEST_F(HelicopterEntityTest, FlightKeys)
{
    CHelicopterEntity* helicopter = Helicopter(HELICOPTER_TYPE_GUNSHIP, D3DXVECTOR3(0.0f, 1700.0f, 0.0f));
    ASSERT_NE(helicopter, nullptr);
    helicopter->m_Heading = 0.0f;
    helicopter->UpdateAltitude();   // forward along +x
    HelicopterKeys keys;
    keys.forward = keys.backward = keys.turnLeft = keys.turnRight = true;
    keys.climb = true;
    helicopter->ApplyFlightKeys(keys, 0.1f);
    EXPECT_FLOAT_EQ(helicopter->m_YawRate, -30.0f);
    EXPECT_FLOAT_EQ(helicopter->m_ClimbRate, 70.0f);
    EXPECT_FLOAT_EQ(helicopter->m_Throttle, -1.19f);
    EXPECT_FLOAT_EQ(helicopter->m_Heading, -3.0f);
    EXPECT_FLOAT_EQ(helicopter->m_vPosition.y, 1707.0f);
    EXPECT_NEAR(helicopter->m_vPosition.x, -1.19f * 2000.0f * 0.1f, 0.5f);
}

// Key E opens and shuts the dropship's doors, at most once per 3000 ms,
// with the door cue; another helicopter has no doors to open.
TEST_F(HelicopterEntityTest, DoorKeyOpensOnlyTheDropship)
{
    CHelicopterEntity* dropship = Helicopter(HELICOPTER_TYPE_DROPSHIP, D3DXVECTOR3(0.0f, 1700.0f, 0.0f));
    CHelicopterEntity* gunship = Helicopter(HELICOPTER_TYPE_GUNSHIP, D3DXVECTOR3(300.0f, 1700.0f, 0.0f));
    ASSERT_NE(dropship, nullptr);
    ASSERT_NE(gunship, nullptr);
    g_Engine.m_DirectInput.m_KeyState[DIK_E] = 0x80;
    dropship->ProcessInput();
    gunship->ProcessInput();
    EXPECT_TRUE(dropship->m_bOpen);
    EXPECT_FALSE(gunship->m_bOpen);
    ASSERT_EQ(s_Cues.size(), 1u);
    EXPECT_EQ(s_Cues[0], "Dropship_Door_Open");

    m_pHarness->Advance(2000.0);
    dropship->ProcessInput();
    EXPECT_TRUE(dropship->m_bOpen);   // too soon to shut
    m_pHarness->Advance(1001.0);
    dropship->ProcessInput();
    EXPECT_FALSE(dropship->m_bOpen);
    EXPECT_EQ(s_Cues.size(), 2u);
}

// The helicopter the player flies keeps to the keys: its path, its rotor
// and its troops wait, but its height rules still hold.
TEST_F(HelicopterEntityTest, PlayersHelicopterLeavesItsPath)
{
    CHelicopterEntity* helicopter = Helicopter(HELICOPTER_TYPE_GUNSHIP, D3DXVECTOR3(0.0f, 1600.0f, 0.0f));
    ASSERT_NE(helicopter, nullptr);
    helicopter->AllocateEmptyPath(1, 2);
    helicopter->SetPathPoint(0, 0.0f, kGround, 0.0f);
    helicopter->SetPathPoint(1, 800.0f, kGround, 0.0f);
    helicopter->FinishPath();
    g_pControlledEntity = helicopter;
    m_pHarness->StepFrames(40);
    EXPECT_FLOAT_EQ(helicopter->m_vPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(helicopter->m_vPosition.y, 1600.0f);
    EXPECT_FLOAT_EQ(helicopter->m_AuxAngle, 0.0f);
    EXPECT_NE(helicopter->m_pPath, nullptr);
    EXPECT_FLOAT_EQ(helicopter->m_AltitudeOverGround, 1600.0f - kGround);

    helicopter->m_vPosition.y = 1525.0f;
    m_pHarness->StepFrames(1);
    EXPECT_FLOAT_EQ(helicopter->m_vPosition.y, kGround + kHelicopterLanding);
}

TEST_F(HelicopterEntityTest, HudText)
{
    CHelicopterEntity* helicopter = Helicopter(HELICOPTER_TYPE_GUNSHIP, D3DXVECTOR3(0.0f, 1823.5f, 0.0f));
    ASSERT_NE(helicopter, nullptr);
    helicopter->m_Health = 2500;
    helicopter->m_Throttle = 1.25f;
    helicopter->UpdateAltitude();
    char text[256];
    helicopter->MakeHudText(text, sizeof(text));
    EXPECT_STREQ(text, "Health: 2500 [ 50% ]\nMovement Speed: 1.25\nHeight off Terrain: 300.00 (50.0 meters)");
}
