/*
 * Tests CBaseEntity and its subclasses against the world harness's global tables: the entity
 * description list, the vehicle definition table, the cell map and the console. BaseEntityTest
 * starts each test with an empty description list, so types added with AddType get indices 0, 1
 * and so on, and these are what the tests store in m_Type. EntityRecordTest covers each class's
 * physics type, default health and state line, placement and orientation, attachment chains,
 * targets, link clearing and clamped values. Several tests check their result by reading the
 * newest console line, or by searching the console after clearing it.
 */
#include "engine/Console.h"
#include "entities/BaseEntity.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "entities/AirplaneEntity.h"
#include "entities/BuildingEntity.h"
#include "entities/EntityDescription.h"
#include "entities/EnvironmentEntity.h"
#include "entities/HelicopterEntity.h"
#include "entities/MonsterEntity.h"
#include "entities/PropEntity.h"
#include "entities/SoldierEntity.h"
#include "entities/TreadedVehicleEntity.h"
#include "entities/VehicleDefinition.h"
#include "entities/WatercraftEntity.h"
#include "entities/WheeledVehicleEntity.h"
#include "entities/ZeppelinEntity.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/support/WorldHarness.h"
#include "world/GameWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace
{
    // The description list and the vehicle table are the harness's; each
    // test gets them empty.
    class BaseEntityTest : public EntityHarnessTest
    {
    protected:
        // The base SetUp runs first so the harness exists before its description list is replaced
        // by an empty one. Without the empty list, AddType's indices would not start at 0.
        void SetUp() override
        {
            EntityHarnessTest::SetUp();
            m_pHarness->MakeDescriptionList(0);
        }

        // Builds a description whose Index equals its position in g_EntityDescriptions. For
        // example, AddType("Soldier", 2) then AddType("Tank", 3) gives types 0 and 1.
        void AddType(const char* identifier, int physicsType)
        {
            EntityDescription description;
            description.Identifier = identifier;
            description.PhysicsType = physicsType;
            description.Index = static_cast<int32_t>(g_EntityDescriptions.size());
            g_EntityDescriptions.push_back(description);
        }

        // Writes straight into the global vehicle table. The "%s" format with kVehicleNameLength
        // keeps VehicleName terminated and cuts longer names.
        static void NameVehicleRow(int row, const char* name, bool inUse)
        {
            g_VehicleDefinitions[row].InUse = inUse;
            snprintf(g_VehicleDefinitions[row].VehicleName, kVehicleNameLength, "%s", name);
        }
    };
}

// Cash, m_RandomFactor and m_AnimationClock start random, so only their ranges are checked; the
// other fields have fixed starting values.
TEST_F(BaseEntityTest, NewEntityHasTheRecordDefaults)
{
    CBaseEntity entity;
    EXPECT_EQ(entity.m_ID, -1);
    EXPECT_EQ(entity.m_Health, 100);
    EXPECT_EQ(entity.m_Team, 255);
    EXPECT_EQ(entity.m_Seat, -1);
    EXPECT_EQ(entity.m_Ragdoll, -1);
    EXPECT_STREQ(entity.m_Name, "No Name");
    EXPECT_GE(entity.m_Cash, 25);
    EXPECT_LE(entity.m_Cash, 1024);
    EXPECT_GE(entity.m_RandomFactor, 1.0f);
    EXPECT_LE(entity.m_RandomFactor, 1.95f);
    EXPECT_GE(entity.m_AnimationClock, 0.0);
    EXPECT_LE(entity.m_AnimationClock, 9.9);
    for (const InventorySlot& slot : entity.m_Inventory)
        EXPECT_EQ(slot.m_Weapon, 10);
    EXPECT_FLOAT_EQ(entity.m_matOrientation(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(entity.m_Box.halfExtents.y, 1.0f);

    // Each construction takes the next unique ID, so an entity made right after another has an ID
    // one higher.
    CBaseEntity next;
    EXPECT_EQ(next.m_UniqueID, entity.m_UniqueID + 1);
}

// The three cases fit 500 + 4000 × |throttle|: −0.5 gives 2500, 0 gives 500 and 1 gives 4500. A
// negative throttle therefore raises the RPM just as a positive one does.
TEST_F(BaseEntityTest, EngineRpmFollowsTheThrottleMagnitude)
{
    struct Case { float throttle; int32_t rpm; };
    const Case kCases[] = { { -0.5f, 2500 }, { 0.0f, 500 }, { 1.0f, 4500 } };
    CBaseEntity entity;
    for (const Case& c : kCases)
    {
        entity.m_Throttle = c.throttle;
        EXPECT_EQ(entity.GetEngineRPM(), c.rpm) << c.throttle;
    }
}

// A 90° heading puts (0,0,1) in row 0 and (−1,0,0) in row 2, while the vertical axis and the x and
// z of the position stay as they were.
TEST_F(BaseEntityTest, SetHeadingTurnsAboutTheVerticalAndKeepsThePosition)
{
    CBaseEntity entity;
    entity.m_vPosition = D3DXVECTOR3(5, 1523.5f, -7);
    entity.SetHeading(90.0f);
    EXPECT_FLOAT_EQ(entity.m_Heading, 90.0f);
    EXPECT_NEAR(entity.m_matOrientation(0, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(entity.m_matOrientation(0, 2), 1.0f, 1e-6f);
    EXPECT_NEAR(entity.m_matOrientation(2, 0), -1.0f, 1e-6f);
    EXPECT_NEAR(entity.m_matOrientation(2, 2), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(entity.m_matOrientation(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(entity.m_matOrientation(3, 3), 1.0f);
    EXPECT_FLOAT_EQ(entity.m_vPosition.x, 5.0f);
    EXPECT_FLOAT_EQ(entity.m_vPosition.z, -7.0f);
}

// Accepted hits add up (10 + 5 = 15), while the direction and attacker come from the latest
// accepted call. Once m_Seat is 3 (seated), a 50-point hit is ignored entirely.
TEST_F(BaseEntityTest, ImpactDamageIsGatheredOnlyWhileNotSeated)
{
    CBaseEntity entity;
    entity.AddImpactDamage(10.0f, 1, 0, 0, 4);
    entity.AddImpactDamage(5.0f, 0, 0, 1, 7);
    EXPECT_FLOAT_EQ(entity.m_ImpactDamage, 15.0f);
    EXPECT_FLOAT_EQ(entity.m_vImpactDirection.z, 1.0f);
    EXPECT_EQ(entity.m_ImpactAttacker, 7);

    entity.m_Seat = 3;
    entity.AddImpactDamage(50.0f, 0, 1, 0, 9);
    EXPECT_FLOAT_EQ(entity.m_ImpactDamage, 15.0f);
    EXPECT_EQ(entity.m_ImpactAttacker, 7);
}

// Both root getters walk gunner → turret → vehicle and read the vehicle's values. The turret's own
// m_bInView stays false, so the walk reads the root's values without copying them down the chain.
TEST_F(BaseEntityTest, RootValuesComeFromTheTopOfTheAttachmentChain)
{
    CBaseEntity vehicle, turret, gunner;
    vehicle.m_bInView = true;
    vehicle.m_CameraDistance = 120.0f;
    turret.m_pParent = &vehicle;
    gunner.m_pParent = &turret;
    EXPECT_TRUE(gunner.GetRootFlag());
    EXPECT_FLOAT_EQ(gunner.GetRootFloatProperty(), 120.0f);
    EXPECT_FALSE(turret.m_bInView);
}

// Type 0 has physics type 2 and gets the human scale 0.405. Type 1 (physics 3) and an index past
// the list both fall back to 0.225.
TEST_F(BaseEntityTest, ModelScaleIsThatOfHumansOnlyForHumanTypes)
{
    AddType("Soldier", 2);
    AddType("Tank", 3);
    CBaseEntity entity;
    entity.m_Type = 0;
    EXPECT_FLOAT_EQ(entity.GetModelScale(), 0.405f);
    entity.m_Type = 1;
    EXPECT_FLOAT_EQ(entity.GetModelScale(), 0.225f);
    entity.m_Type = 7;   // not in the list
    EXPECT_FLOAT_EQ(entity.GetModelScale(), 0.225f);
}

// Rows 2 and 5 are in-use "Truck" rows and row 7 is not in use, so the lookup answers 5, the last
// in-use match.
TEST_F(BaseEntityTest, VehicleDefinitionIsTheLastInUseRowOfTheSameName)
{
    AddType("Truck", 3);
    AddType("Boat", 7);
    NameVehicleRow(2, "Truck", true);
    NameVehicleRow(5, "Truck", true);
    NameVehicleRow(7, "Truck", false);

    CBaseEntity truck;
    truck.m_Type = 0;
    EXPECT_EQ(truck.GetVehicleDefinitionIndex(), 5);
    NameVehicleRow(5, "Other", true);
    EXPECT_EQ(truck.GetVehicleDefinitionIndex(), 5);   // cached

    // "Boat" matches no row, so the lookup answers 0 but leaves m_VehicleDefinition at −1. As a
    // result, every call searches again and logs again.
    CBaseEntity boat;
    boat.m_Type = 1;
    for (int call = 0; call < 2; ++call)
    {
        // The newest console line is emptied before each call, so the strstr check proves that
        // this call wrote the message itself.
        g_Console.m_Lines[0][0] = 0;
        EXPECT_EQ(boat.GetVehicleDefinitionIndex(), 0);
        EXPECT_EQ(boat.m_VehicleDefinition, -1);
        EXPECT_NE(strstr(g_Console.m_Lines[0], "entity Boat, using default index of 0!"), nullptr);
    }
}

// An x of −30000 reads cell [0][1023] and an x of 30000 reads cell [2047][1023]. Type 41 answers 1
// whatever the map holds.
TEST_F(BaseEntityTest, CellFlagIsReadUnderTheEntityWithinTheMap)
{
    uint8_t (&map)[kCellMapSize][kCellMapSize] = g_GameWorld.m_CellMap;
    map[0][1023] = 7;
    map[2047][1023] = 9;
    CBaseEntity entity;
    entity.m_vPosition = D3DXVECTOR3(-30000, 1523.5f, 0);
    EXPECT_EQ(GetEntityCellFlag(&entity), 7);
    entity.m_vPosition.x = 30000;
    EXPECT_EQ(GetEntityCellFlag(&entity), 9);
    entity.m_Type = 41;
    EXPECT_EQ(GetEntityCellFlag(&entity), 1);
    // g_GameWorld is global, so the two cells are zeroed again for later tests.
    map[0][1023] = map[2047][1023] = 0;
}

// ---------------------------------------------------------------------------
// The classes, the record's operations and the attachment rules.

namespace
{
    // EntityRecordTest adds nothing to EntityRulesTest; it only gives these tests their own
    // fixture name.
    class EntityRecordTest : public EntityRulesTest
    {
    };

    // Row 0 of g_Console.m_Lines holds the most recent line, which the state-line test compares
    // right after printing.
    const char* NewestLine()
    {
        return g_Console.m_Lines[0];
    }
}

TEST_F(EntityRecordTest, EachClassReportsItsTypeHealthAndStateLine)
{
    struct Case
    {
        std::function<CBaseEntity*()> make;
        int32_t                       physics;
        int32_t                       health;
        const char*                   line;
    };
    // Each row gives the factory for one class, the physics type and default health it reports,
    // and the opening of its state line.
    const Case kCases[] = {
        { [] { return new CBaseEntity(); }, 1, 9999, "CBaseEntity::PrintStateToConsole() - Base Entity" },
        { [] { return new CBuildingEntity(); }, 0, 9999, "CBuildingEntity::PrintStateToConsole() - Building Entity" },
        { [] { return new CEnvironmentEntity(); }, 0, 9999,
          "CEnvironmentEntity::PrintStateToConsole() - Environment Entity" },
        { [] { return new CPropEntity(); }, 1, 9999, "CPropEntity::PrintStateToConsole() - Prop Entity" },
        { [] { return new CSoldierEntity(); }, 2, 100, "CSoldierEntity::PrintStateToConsole() - Soldier Entity" },
        { [] { return new CTreadedVehicleEntity(); }, 3, 2000,
          "CTreadedVehicleEntity::PrintStateToConsole() - Treaded Vehicle Entity" },
        { [] { return new CWheeledVehicleEntity(); }, 4, 1500,
          "CWheeledVehicleEntity::PrintStateToConsole() - Wheeled Vehicle Entity" },
        { [] { return new CHelicopterEntity(); }, 5, 5000,
          "CHelicopterEntity::PrintStateToConsole() - Helicopter Entity" },
        { [] { return new CAirplaneEntity(); }, 6, 9999, "CAirplaneEntity::PrintStateToConsole() - Airplane Entity" },
        { [] { return new CWatercraftEntity(); }, 7, 2500,
          "CWatercraftEntity::PrintStateToConsole() - Watercraft Entity" },
        { [] { return new CMonsterEntity(); }, 8, 200, "CMonsterEntity::PrintStateToConsole() - Monster Entity" },
        { [] { return new CZeppelinEntity(); }, 9, 9000, "CZeppelinEntity::PrintStateToConsole() - Zeppelin Entity" },
    };
    for (const Case& c : kCases)
    {
        // The unique_ptr deletes each entity through a CBaseEntity pointer when the loop iteration
        // ends.
        std::unique_ptr<CBaseEntity> entity(c.make());
        entity->SetName("Unit");
        // m_Type appears in the state line as renderModelID. Active is printed as 0 because the
        // test never sets it.
        entity->m_Type = 17;
        entity->m_bDynamic = true;
        entity->m_vPosition = D3DXVECTOR3(1.5f, 2.0f, -3.0f);
        EXPECT_EQ(entity->GetPhysicsType(), c.physics) << c.line;
        EXPECT_EQ(entity->GetDefaultHealth(), c.health) << c.line;
        entity->PrintStateToConsole();
        const std::string expected = std::string(c.line) +
                                     " 'Unit' - output state ( active = 0, dynamic = 1, renderModelID = 17, "
                                     "position = (1.500000,2.000000,-3.000000)  }";
        EXPECT_STREQ(NewestLine(), expected.c_str());
    }
}

TEST_F(EntityRecordTest, ClassConstructorsSetWhatTheirClassesStartWith)
{
    // The clock is set before any construction, so the helicopter's m_TroopDropTime records this
    // time, 777.
    m_pHarness->SetNow(777.0);
    CBuildingEntity building;
    EXPECT_TRUE(building.m_bStaticBody);
    EXPECT_EQ(building.m_bAutoControl, 1);
    CPropEntity prop;
    EXPECT_EQ(prop.m_LifetimeMs, -1.0);
    EXPECT_EQ(prop.m_AnimationClock, 1.0);
    EXPECT_FALSE(prop.m_bLidOpen);
    CHelicopterEntity helicopter;
    EXPECT_EQ(helicopter.m_TroopsLeft, 16);
    EXPECT_EQ(helicopter.m_TroopDropTime, 777.0);
    CWatercraftEntity boat;
    EXPECT_FLOAT_EQ(boat.m_AnimSpeed, 0.174533f);
    CZeppelinEntity airship;
    EXPECT_EQ(airship.m_PathStep, 4);
    EXPECT_EQ(airship.m_CruiseHeight, 500.0f);
    CTreadedVehicleEntity tank;
    EXPECT_FLOAT_EQ(tank.m_vUpVector.y, 1.0f);
    EXPECT_EQ(tank.m_Joints[35].m_Skid, 0.0f);
    // Fifty monsters are built so that the random m_WanderInterval is sampled often within its
    // 5000 to 10999 range.
    for (int i = 0; i < 50; ++i)
    {
        CMonsterEntity monster;
        EXPECT_GE(monster.m_WanderInterval, 5000.0);
        EXPECT_LE(monster.m_WanderInterval, 10999.0);
        EXPECT_EQ(monster.m_AnimTimeA, 0.0f);
    }
}

// Each row gives whether water counts, the water level, whether the orientation is kept, the
// expected height, and whether the entity ends up turned 90°.
TEST_F(EntityRecordTest, PlacesOnTheGroundOrOnWaterAboveIt)
{
    struct Case { bool water; int32_t waterHeight; bool keep; float height; bool turned; };
    const Case kCases[] = {
        { false, 1600, false, 1523.5f, true },
        { true, 1500, false, 1523.5f, true },
        { true, 1600, false, 1600.0f, true },
        { true, 1600, true, 1600.0f, false },
    };
    for (const Case& c : kCases)
    {
        // The harness service supplies the water level that PlaceOnGround compares with the ground
        // at 1523.5.
        Services().waterHeight = c.waterHeight;
        CBaseEntity entity;
        entity.m_vPosition = D3DXVECTOR3(4.0f, 2000.0f, 5.0f);
        entity.m_Heading = 33.0f;
        // Without water the entity lands on the ground even under water at 1600. With water it
        // lands on the higher surface: ground over water at 1500, water at 1600. Keeping the
        // orientation skips the 90° turn.
        entity.PlaceOnGround(90.0f, c.keep, c.water);
        EXPECT_FLOAT_EQ(entity.m_vPosition.y, c.height);
        EXPECT_FLOAT_EQ(entity.m_vPosition.x, 4.0f);
        EXPECT_NEAR(entity.m_matOrientation(0, 2), c.turned ? 1.0f : 0.0f, 1e-6f);
        EXPECT_EQ(entity.m_Heading, 33.0f);   // the heading is not changed
    }
}

TEST_F(EntityRecordTest, BuildsOrientationsFromDirectionsAndAxes)
{
    CBaseEntity entity;
    // The direction (0,0,5) is normalised before it becomes row 0.
    entity.SetOrientationFromDirection(D3DXVECTOR3(0.0f, 0.0f, 5.0f));
    EXPECT_NEAR(entity.m_matOrientation(0, 2), 1.0f, 1e-6f);   // the direction is row 0
    EXPECT_NEAR(entity.m_matOrientation(2, 0), -1.0f, 1e-6f);
    EXPECT_NEAR(entity.m_matOrientation(1, 1), 1.0f, 1e-6f);
    EXPECT_EQ(entity.m_matOrientation(3, 3), 1.0f);

    // The worked case is forward (1,0,0) and up (0,0,2). Row 1 is (0,0,1), row 2 is
    // (1,0,0)×(0,0,1) = (0,−1,0), and row 0 is (0,0,1)×(0,−1,0) = (1,0,0).
    entity.SetOrientationFromAxes(D3DXVECTOR3(1.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 2.0f));
    EXPECT_NEAR(entity.m_matOrientation(1, 2), 1.0f, 1e-6f);   // row 1 is the normalised up
    EXPECT_NEAR(entity.m_matOrientation(2, 1), -1.0f, 1e-6f);  // row 2 = forward x up
    EXPECT_NEAR(entity.m_matOrientation(0, 0), 1.0f, 1e-6f);   // row 0 = up x row 2

    D3DXVECTOR3 origin, direction, aimOrigin, aimDirection;
    entity.m_vPosition = D3DXVECTOR3(7.0f, 8.0f, 9.0f);
    entity.m_matOrientation = IdentityMatrix();
    entity.m_matOrientation(2, 2) = 4.0f;
    // With row 2 set to (0,0,4), both ray directions come out as its normalised form, (0,0,1), and
    // both origins are the entity position.
    entity.GetWeaponRay(&origin, &direction, &aimOrigin, &aimDirection);
    EXPECT_EQ(origin.x, 7.0f);
    EXPECT_EQ(aimOrigin.z, 9.0f);
    EXPECT_FLOAT_EQ(direction.z, 1.0f);
    EXPECT_FLOAT_EQ(aimDirection.z, 1.0f);
}

TEST_F(EntityRecordTest, TargetsPassUpTheAttachmentChainAndLock)
{
    CBaseEntity gunner, turret, vehicle, enemy;
    m_pHarness->SetNow(250.0);
    // ASSERT stops the test if either attachment is refused, since the chain walk below depends on
    // them.
    ASSERT_TRUE(turret.SetParent(&vehicle));
    ASSERT_TRUE(gunner.SetParent(&turret));
    gunner.m_ShotsAtTarget = 5;
    vehicle.m_ShotsAtTarget = 5;
    // Setting a target on the gunner passes both m_pTarget and m_pLockedTarget up to the turret
    // and the vehicle. The gunner's shot count is reset and its target time is set to the current
    // time, 250.
    gunner.SetTarget(&enemy, 1);
    for (CBaseEntity* e : { &gunner, &turret, &vehicle })
    {
        EXPECT_EQ(e->m_pTarget, &enemy);
        EXPECT_EQ(e->m_pLockedTarget, &enemy);
    }
    EXPECT_EQ(gunner.m_ShotsAtTarget, 0);
    EXPECT_EQ(gunner.m_TargetTime, 250.0);
    EXPECT_EQ(vehicle.m_ShotsAtTarget, 5);   // the root follows nothing
    // Clearing the target nulls m_pTarget up the chain, but the vehicle's m_pLockedTarget keeps
    // the enemy.
    gunner.SetTarget(nullptr, 0);
    EXPECT_EQ(vehicle.m_pTarget, nullptr);
    EXPECT_EQ(vehicle.m_pLockedTarget, &enemy);
}

TEST_F(EntityRecordTest, AttachmentRefusesCyclesAndEndlessChains)
{
    // The loop links chain[1..kMaxAttachmentDepth−1] each to the one before, so
    // chain[kMaxAttachmentDepth−1] is the deepest entity.
    CBaseEntity chain[kMaxAttachmentDepth + 2];
    for (int i = 1; i < kMaxAttachmentDepth; ++i)
        ASSERT_TRUE(chain[i].SetParent(&chain[i - 1])) << i;
    struct Case { CBaseEntity* child; CBaseEntity* parent; bool accepted; const char* line; };
    // Rows 1 to 3 attach an entity under itself or under one of its descendants, which makes a
    // cycle. Row 4 extends the chain to kMaxAttachmentDepth+1 entities and is accepted; row 5, one
    // more, is refused. A null parent detaches.
    const Case kCases[] = {
        { &chain[0], &chain[0], false, "the attachment would form a cycle" },
        { &chain[0], &chain[5], false, "the attachment would form a cycle" },
        { &chain[3], &chain[kMaxAttachmentDepth - 1], false, "the attachment would form a cycle" },
        { &chain[kMaxAttachmentDepth], &chain[kMaxAttachmentDepth - 1], true, nullptr },
        { &chain[kMaxAttachmentDepth + 1], &chain[kMaxAttachmentDepth], false, "the attachment chain is too long" },
        { &chain[3], nullptr, true, nullptr },
    };
    for (const Case& c : kCases)
    {
        ClearConsole();
        CBaseEntity* before = c.child->m_pParent;
        EXPECT_EQ(c.child->SetParent(c.parent), c.accepted);
        // A refused call leaves the old parent in place and explains itself on the console.
        EXPECT_EQ(c.child->m_pParent, c.accepted ? c.parent : before);
        if (c.line)
            EXPECT_TRUE(ConsoleHas(c.line)) << c.line;
    }
}

// A cycle made behind SetParent's back still ends every walk, with a line.
TEST_F(EntityRecordTest, WalksUpAChainEndEvenOnACycle)
{
    // The two entities are made each other's parent by direct field writes, bypassing SetParent's
    // checks.
    CBaseEntity a, b, enemy;
    a.m_pParent = &b;
    b.m_pParent = &a;
    a.m_CameraDistance = 5.0f;
    b.m_CameraDistance = 6.0f;
    const float distance = a.GetRootFloatProperty();
    // Where a cyclic walk stops is not pinned down, so either camera distance is accepted, as long
    // as the walk ends and logs.
    EXPECT_TRUE(distance == 5.0f || distance == 6.0f);
    EXPECT_TRUE(ConsoleHas("does not end within"));
    ClearConsole();
    a.SetTarget(&enemy, 1);
    EXPECT_EQ(b.m_pTarget, &enemy);
    EXPECT_TRUE(ConsoleHas("target not passed on"));
    a.m_pParent = b.m_pParent = nullptr;
}

TEST_F(EntityRecordTest, DetachesOnlyFromItsOwnParent)
{
    CBaseEntity rider, vehicle, other;
    vehicle.m_vPosition = D3DXVECTOR3(10, 20, 30);
    vehicle.SetHeading(45.0f);
    // The rider is attached after the vehicle has been placed and turned, so the test can tell
    // inheriting the vehicle's transform apart from keeping the rider's own.
    rider.SetParent(&vehicle);
    rider.m_AnimIdA = rider.m_AnimIdB = 87;
    // Detach does nothing when given another entity or null; only the entity's own parent releases
    // it.
    rider.Detach(&other);
    rider.Detach(nullptr);
    EXPECT_EQ(rider.m_pParent, &vehicle);
    // On release the rider takes the vehicle's position and orientation, and both animation IDs
    // are reset to 0.
    rider.Detach(&vehicle);
    EXPECT_EQ(rider.m_pParent, nullptr);
    EXPECT_EQ(rider.m_vPosition.z, 30.0f);
    EXPECT_EQ(rider.m_matOrientation(0, 2), vehicle.m_matOrientation(0, 2));
    EXPECT_EQ(rider.m_AnimIdA, 0);
    EXPECT_EQ(rider.m_AnimIdB, 0);
}

TEST_F(EntityRecordTest, ClearingLinksTakesEveryFieldThatNamesTheOther)
{
    CBaseEntity holder, gone, kept;
    gone.m_ID = 12;
    holder.m_pTarget = holder.m_pParent = holder.m_pLockedTarget = &gone;
    holder.m_pLink3 = holder.m_pLink4 = holder.m_pLink5 = holder.m_pThreat = &gone;
    holder.m_LastAttacker = 12;
    // Passing an entity that no field names leaves every link unchanged.
    holder.ClearEntityLinks(&kept);
    EXPECT_EQ(holder.m_pTarget, &gone);
    // All seven pointer fields naming gone are nulled, and m_LastAttacker, which holds gone's m_ID
    // of 12, becomes −1.
    holder.ClearEntityLinks(&gone);
    for (CBaseEntity* field : { holder.m_pTarget, holder.m_pParent, holder.m_pLockedTarget, holder.m_pLink3,
                                holder.m_pLink4, holder.m_pLink5, holder.m_pThreat })
        EXPECT_EQ(field, nullptr);
    EXPECT_EQ(holder.m_LastAttacker, -1);
}

// The corner polygon is tested as five points: the fifth closes it.
TEST_F(EntityRecordTest, GroundCornersAlwaysFormAClosedPolygon)
{
    // The corner array holds kGroundCorners+1 points and starts at all zeros. After
    // SetGroundCorners, the extra last point repeats the first corner.
    CBaseEntity entity;
    for (const auto& corner : entity.m_vCorners)
        EXPECT_TRUE(corner[0] == 0.0f && corner[1] == 0.0f);
    const float corners[kGroundCorners][2] = { { -5, -9 }, { 5, -9 }, { 5, 9 }, { -5, 9 } };
    entity.SetGroundCorners(corners);
    for (int i = 0; i < kGroundCorners; ++i)
        EXPECT_EQ(entity.m_vCorners[i][1], corners[i][1]);
    EXPECT_EQ(entity.m_vCorners[kGroundCorners][0], -5.0f);
    EXPECT_EQ(entity.m_vCorners[kGroundCorners][1], -9.0f);
}

// The stored slot is clamped into 0..7: 9 gives 7, −1 gives 0, and 127 gives 7.
TEST_F(EntityRecordTest, SmallValuesKeepTheirRanges)
{
    CBaseEntity entity;
    struct SlotCase { int8_t stored; int8_t slot; };
    const SlotCase kSlots[] = { { 9, 7 }, { -1, 0 }, { 0, 0 }, { 3, 3 }, { 6, 6 }, { 7, 7 }, { 127, 7 } };
    for (const SlotCase& c : kSlots)
    {
        entity.m_CurrentSlot = c.stored;
        EXPECT_EQ(entity.GetCurrentInventorySlot(), c.slot) << int(c.stored);
    }
    struct PowerCase { float add; float power; };
    // The cases run in order and only fit a suit power that starts at 1. So −0.25 gives 0.75, +2
    // stops at 1, −3 stops at 0, and +0.5 gives 0.5.
    const PowerCase kPowers[] = { { -0.25f, 0.75f }, { 2.0f, 1.0f }, { -3.0f, 0.0f }, { 0.5f, 0.5f } };
    for (const PowerCase& c : kPowers)
    {
        entity.AddSuitPower(c.add);
        EXPECT_FLOAT_EQ(entity.m_SuitPower, c.power);
    }
    struct FlashCase { float speed; double remaining; };
    // Remaining time is 120 divided by world speed, kept between 40 and 300. A speed of 2 gives
    // 60, 0.1 gives 1200 capped to 300, and 10 gives 12 raised to 40.
    const FlashCase kFlashes[] = { { 1.0f, 120.0 }, { 2.0f, 60.0 }, { 0.1f, 300.0 }, { 10.0f, 40.0 } };
    for (const FlashCase& c : kFlashes)
    {
        gv_worldspeed = c.speed;
        entity.SetFlashLight(0.0f, -1.0f, 0.0f, 120.0);
        EXPECT_NEAR(entity.m_FlashLightRemaining, c.remaining, 1e-4) << c.speed;
        EXPECT_EQ(entity.m_FlashLight.y, -1.0f);
    }
    struct CellCase { float x; float z; int32_t column; int32_t row; };
    // Each row gives a position and its expected cells: the origin maps to (1024, 1024), (−30000,
    // 30000) maps to the corners 0 and 2047, and 25 units either way moves one cell.
    const CellCase kCells[] = { { 0, 0, 1024, 1024 }, { -30000, 30000, 0, 2047 }, { 25.0f, -25.0f, 1025, 1023 } };
    for (const CellCase& c : kCells)
    {
        entity.m_vPosition = D3DXVECTOR3(c.x, 0.0f, c.z);
        // Both outputs are seeded with −5 so the test shows GetMapCell writes each of them.
        int32_t column = -5, row = -5;
        entity.GetMapCell(&column, &row);
        EXPECT_EQ(column, c.column) << c.x;
        EXPECT_EQ(row, c.row) << c.z;
    }
}

TEST_F(EntityRecordTest, TextsAreCutAtTheirBuffers)
{
    CBaseEntity entity;
    // A 200-character name is cut to 127 characters plus the terminator. A null name then leaves
    // the stored name unchanged.
    entity.SetName(std::string(200, 'n').c_str());
    EXPECT_EQ(strlen(entity.m_Name), 127u);
    entity.SetName(nullptr);
    EXPECT_EQ(strlen(entity.m_Name), 127u);
    m_pHarness->SetNow(31.0);
    // Speech text is cut to 63 characters and stamped with the current time. A null text logs an
    // error and keeps the old text.
    entity.SetSpeechText(std::string(100, 's').c_str());
    EXPECT_EQ(strlen(entity.GetSpeechText()), 63u);
    EXPECT_EQ(entity.m_SpeechTime, 31.0);
    entity.SetSpeechText(nullptr);
    EXPECT_TRUE(ConsoleHas("Error! No speech text given"));
    EXPECT_EQ(strlen(entity.GetSpeechText()), 63u);
}

TEST_F(EntityRecordTest, AccessorsReadAndWriteTheirFields)
{
    CBaseEntity entity;
    entity.SetColor(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(entity.m_Color.b, 0.3f);
    entity.SetClothingColors(D3DXCOLOR(1, 0, 0, 1), D3DXCOLOR(0, 1, 0, 1));
    D3DXCOLOR shirt, pants;
    entity.GetClothingColors(&shirt, &pants);
    EXPECT_EQ(shirt.r, 1.0f);
    EXPECT_EQ(pants.g, 1.0f);
    entity.SetSpawnImpulse(1, -2, 3);
    EXPECT_EQ(entity.m_vBodyImpulse.y, -2.0f);
    entity.SetHeading(30.0f);
    // SetIdentityTransform undoes the 30° heading, putting 1 back at (0,0) and 0 at (0,2).
    entity.SetIdentityTransform();
    EXPECT_EQ(entity.m_matOrientation(0, 0), 1.0f);
    EXPECT_EQ(entity.m_matOrientation(0, 2), 0.0f);
    EXPECT_FALSE(entity.IsInVehicle());
    // A seat of 0 already counts as in a vehicle; the default seat of −1 does not.
    entity.m_Seat = 0;
    EXPECT_TRUE(entity.IsInVehicle());
    entity.m_TireTrackLinks[3] = 9;
    entity.m_SkidState = 1;
    entity.m_SkidIntensity = 0.5f;
    // ClearOrder zeroes the tire-track links, sets the skid state to −1, and sets the skid
    // intensity to 0.
    entity.ClearOrder();
    EXPECT_EQ(entity.m_TireTrackLinks[3], 0);
    EXPECT_EQ(entity.m_SkidState, -1);
    EXPECT_EQ(entity.m_SkidIntensity, 0.0f);
    g_Engine.m_vViewPosition = D3DXVECTOR3(-3.0f, 0.0f, 0.0f);   // the camera at x = 3
    entity.m_vPosition = D3DXVECTOR3(3.0f, 4.0f, 0.0f);
    // The distance is measured from the camera at (3,0,0) to the entity at (3,4,0), giving 4.
    entity.UpdateCameraDistance();
    EXPECT_FLOAT_EQ(entity.m_CameraDistance, 4.0f);
}
