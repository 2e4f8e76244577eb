#include "engine/Console.h"
#include "entities/BaseEntity.h"

#include "entities/EntityDescription.h"
#include "entities/VehicleDefinition.h"
#include "world/GameWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace
{
    // The description list and the vehicle table are globals; each test
    // gets them empty and leaves them as it found them.
    class BaseEntityTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            m_SavedDescriptions.swap(g_EntityDescriptions);
            for (int i = 0; i < kMaxVehicleDefinitions; ++i)
                m_SavedVehicles[i] = std::exchange(g_VehicleDefinitions[i], VehicleDefinition{});
        }

        void TearDown() override
        {
            m_SavedDescriptions.swap(g_EntityDescriptions);
            for (int i = 0; i < kMaxVehicleDefinitions; ++i)
                g_VehicleDefinitions[i] = m_SavedVehicles[i];
        }

        void AddType(const char* identifier, int physicsType)
        {
            EntityDescription description;
            description.Identifier = identifier;
            description.PhysicsType = physicsType;
            description.Index = static_cast<int32_t>(g_EntityDescriptions.size());
            g_EntityDescriptions.push_back(description);
        }

        static void NameVehicleRow(int row, const char* name, bool inUse)
        {
            g_VehicleDefinitions[row].InUse = inUse;
            snprintf(g_VehicleDefinitions[row].VehicleName, kVehicleNameLength, "%s", name);
        }

        std::vector<EntityDescription> m_SavedDescriptions;
        VehicleDefinition               m_SavedVehicles[kMaxVehicleDefinitions];
    };
}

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

    CBaseEntity next;
    EXPECT_EQ(next.m_UniqueID, entity.m_UniqueID + 1);
}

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

    CBaseEntity boat;
    boat.m_Type = 1;
    for (int call = 0; call < 2; ++call)
    {
        g_Console.m_Lines[0][0] = 0;
        EXPECT_EQ(boat.GetVehicleDefinitionIndex(), 0);
        EXPECT_EQ(boat.m_VehicleDefinition, -1);
        EXPECT_NE(strstr(g_Console.m_Lines[0], "entity Boat, using default index of 0!"), nullptr);
    }
}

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
    map[0][1023] = map[2047][1023] = 0;
}
