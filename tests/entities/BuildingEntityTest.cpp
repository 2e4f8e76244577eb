// tests/entities/BuildingEntityTest.cpp
//
// The building entity through the world harness: what the factory makes of
// physics type 0, the field generators' turning parts, doors and hatches
// opened by a gameplay interaction that swing open and shut themselves,
// the weapon ray of a model with a barrel and a muzzle, and the state line.
#include "entities/BuildingEntity.h"
#include "entities/EntityCommonUpdate.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "entities/VehicleDefinition.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/support/WorldHarness.h"
#include "world/GameplayEvents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
    const float kGround = 1523.5f;
    const int   kHumanType = 100;
    const int   kPlainBuildingType = 200;
    // The shared update's door types (its door values come from
    // entities/EntityCommonUpdate.h).
    const int    kBunkerType = 25;
    const int    kGunTurretType = 41;

    std::vector<std::string>* s_EventCues = nullptr;

    void RecordEventCue(const char* name, const D3DXVECTOR3&)
    {
        s_EventCues->push_back(name);
    }

    D3DXVECTOR3 ListenerAtOrigin()
    {
        return D3DXVECTOR3(0.0f, kGround, 0.0f);
    }

    bool NotConnected()
    {
        return false;
    }

    class BuildingEntityTest : public EntityTypesTest
    {
    protected:
        BuildingEntityTest()
        {

        }
        void SetUp() override
        {
            EntityTypesTest::SetUp();
            if (HasFatalFailure())
                return;
            for (int type : { kBunkerType, kGunTurretType,
                              static_cast<int>(ENTITY_TYPE_FIELD_GENERATOR_SMALL),
                              static_cast<int>(ENTITY_TYPE_FIELD_GENERATOR_LARGE), kPlainBuildingType })
                m_pHarness->SetPhysicsType(type, kPhysicsBuilding);
            m_pHarness->SetPhysicsType(kHumanType, kPhysicsHuman, "Soldier");
            m_SavedEventServices = g_GameplayEventServices;
            g_GameplayEventServices.m_pfnIsConnected = &NotConnected;
            g_GameplayEventServices.m_pfnPlay3DCue = &RecordEventCue;
            g_GameplayEventServices.m_pfnGetListenerPosition = &ListenerAtOrigin;
            s_EventCues = &m_EventCues;
        }
        void TearDown() override
        {
            g_GameplayEventServices = m_SavedEventServices;
            s_EventCues = nullptr;
            EntityTypesTest::TearDown();
        }

        CBuildingEntity* Building(int type, float x = 0.0f)
        {
            CBaseEntity* e = m_pHarness->Spawn(type, D3DXVECTOR3(x, kGround, 0.0f));
            EXPECT_NE(e, nullptr);
            EXPECT_EQ(e != nullptr ? e->GetPhysicsType() : -1, kPhysicsBuilding);
            return static_cast<CBuildingEntity*>(e);
        }

        bool OpenDoor(CBaseEntity* door, CBaseEntity* actor)
        {
            GameplayInteraction interaction{};
            interaction.m_Type = GAMEPLAY_EVENT_OPEN_DOOR;
            interaction.m_Target = door->m_ID;
            return PerformGameplayEvent(&g_Engine, interaction, actor->m_ID);
        }

        std::vector<std::string> m_EventCues;
        GameplayEventServices    m_SavedEventServices{};
    };
}

// The factory makes a fixed, automatically controlled building of full
// building health.
TEST_F(BuildingEntityTest, FactoryMakesAFixedBuilding)
{
    CBuildingEntity* building = Building(kPlainBuildingType);
    ASSERT_NE(building, nullptr);
    EXPECT_TRUE(building->m_bStaticBody);
    EXPECT_EQ(building->m_bAutoControl, 1);
    EXPECT_EQ(building->m_Health, 9999);
    EXPECT_EQ(building->m_CaptureTime, 0.0);
}

// The field generators turn a part at 3.333 radians a second of world time;
// other buildings keep still.
TEST_F(BuildingEntityTest, FieldGeneratorsTurnTheirPart)
{
    struct Case { int type; float worldSpeed; float turned; };
    const Case kCases[] = {
        { ENTITY_TYPE_FIELD_GENERATOR_SMALL, 1.0f, 3.333f },
        { ENTITY_TYPE_FIELD_GENERATOR_LARGE, 1.0f, 3.333f },
        { ENTITY_TYPE_FIELD_GENERATOR_LARGE, 2.0f, 6.666f },
        { kPlainBuildingType, 1.0f, 0.0f },
    };
    for (const Case& c : kCases)
    {
        gv_worldspeed = c.worldSpeed;
        CBuildingEntity* building = Building(c.type);
        ASSERT_NE(building, nullptr);
        m_pHarness->StepFrames(1);   // the first frame only starts the clock of the part
        const float start = building->m_AnimValue;
        building->m_AnimSpeed = 0.5f;
        m_pHarness->StepFrames(30);  // one second
        EXPECT_NEAR(building->m_AnimValue - start, c.turned, 1e-3f) << c.type;
        if (c.turned > 0.0f)
            EXPECT_EQ(building->m_AnimSpeed, 0.0f) << c.type;
        RemoveEntity(g_pEntities[building->m_ID], false);
    }
}

// A bunker's door and a turret's hatch open when a soldier uses them, swing
// a quarter turn open, stay so for 5 s, and then shut by themselves; using
// one again within those 5 s changes nothing.
TEST_F(BuildingEntityTest, DoorsOpenOnUseAndShutAfterFiveSeconds)
{
    const float kDegree = 0.017453292f;
    CTestEntity soldier(kPhysicsHuman);
    m_pHarness->Place(&soldier, 600, kHumanType, D3DXVECTOR3(20.0f, kGround, 0.0f));
    for (int type : { kBunkerType, kGunTurretType })
    {
        m_EventCues.clear();
        CBuildingEntity* building = Building(type);
        ASSERT_NE(building, nullptr);
        m_pHarness->StepFrames(1);
        OpenDoor(building, &soldier);
        const double opened = Now();
        EXPECT_TRUE(building->m_bOpen) << type;
        EXPECT_EQ(m_EventCues, std::vector<std::string>{ "Bunker_Door" }) << type;
        m_pHarness->StepFrames(1);
        EXPECT_NEAR(building->m_OpenAngle, 2.4f * kDegree, 1e-5f) << type;
        m_pHarness->StepFrames(40);
        EXPECT_FLOAT_EQ(building->m_OpenAngle, kDoorOpenAngle) << type;

        OpenDoor(building, &soldier);   // too soon to shut it by hand
        EXPECT_TRUE(building->m_bOpen) << type;
        while (Now() - opened <= kDoorCloseDelayMs)
        {
            EXPECT_TRUE(building->m_bOpen) << type;
            m_pHarness->StepFrames(1);
        }
        EXPECT_FALSE(building->m_bOpen) << type;
        m_pHarness->StepFrames(40);
        EXPECT_EQ(building->m_OpenAngle, 0.0f) << type;
        RemoveEntity(g_pEntities[building->m_ID], false);
    }
}

// The weapon ray starts at the muzzle (bone 3) and runs along the barrel's
// forward axis (bone 2), for a model whose joint 2 is a barrel and joint 3
// a muzzle flash; any other model leaves the outputs as they were.
TEST_F(BuildingEntityTest, WeaponRayNeedsABarrelAndAMuzzle)
{
    struct Case { const char* what; int joints; int barrelKind; int muzzleKind; bool written; };
    const Case kCases[] = {
        { "turret model", 4, kJointKindBarrel, kJointKindMuzzleFlash, true },
        { "three joints", 3, kJointKindBarrel, kJointKindMuzzleFlash, false },
        { "no barrel", 4, 0, kJointKindMuzzleFlash, false },
        { "no muzzle", 4, kJointKindBarrel, 0, false },
    };
    for (const Case& c : kCases)
    {
        CTestModel model(kPlainBuildingType, c.joints);
        model.m_pMesh->m_Joints[kTurretBarrelJoint].m_Kind = c.barrelKind;
        if (c.joints > kTurretMuzzleJoint)
        {
            model.m_pMesh->m_Joints[kTurretMuzzleJoint].m_Kind = c.muzzleKind;
            D3DXMatrixTranslation(&model.m_pMesh->m_Joints[kTurretMuzzleJoint].m_AbsoluteBind, 0.0f, 40.0f, 60.0f);
        }
        CBuildingEntity* building = Building(kPlainBuildingType, 100.0f);
        ASSERT_NE(building, nullptr);
        D3DXMatrixRotationY(&building->m_BoneMatrices[kTurretBarrelJoint], 0.5f);
        building->m_BoneMatrices[kTurretMuzzleJoint] = building->m_BoneMatrices[kTurretBarrelJoint];
        const D3DXVECTOR3 unset(-7.0f, -7.0f, -7.0f);
        D3DXVECTOR3 origin = unset, direction = unset, aimOrigin = unset, aimDirection = unset;
        building->GetWeaponRay(&origin, &direction, &aimOrigin, &aimDirection);
        if (c.written)
        {
            D3DXVECTOR3 muzzle;
            building->GetBoneWorldPosition(&muzzle, kTurretMuzzleJoint);
            EXPECT_NE(muzzle, building->m_vPosition) << c.what;
            EXPECT_EQ(origin, muzzle) << c.what;
            EXPECT_EQ(aimOrigin, muzzle) << c.what;
            EXPECT_NEAR(direction.x, sinf(0.5f), 1e-6f) << c.what;
            EXPECT_NEAR(direction.z, cosf(0.5f), 1e-6f) << c.what;
            EXPECT_EQ(aimDirection, direction) << c.what;
        }
        else
        {
            EXPECT_EQ(origin, unset) << c.what;
            EXPECT_EQ(direction, unset) << c.what;
            EXPECT_EQ(aimOrigin, unset) << c.what;
            EXPECT_EQ(aimDirection, unset) << c.what;
        }
        RemoveEntity(g_pEntities[building->m_ID], false);
    }
}

TEST_F(BuildingEntityTest, StateLineNamesTheBuilding)
{
    CBuildingEntity* building = Building(kPlainBuildingType, 12.0f);
    ASSERT_NE(building, nullptr);
    building->SetName("Depot");
    ClearConsole();
    building->PrintStateToConsole();
    EXPECT_TRUE(ConsoleHas("CBuildingEntity::PrintStateToConsole() - Building Entity 'Depot' - output state ( active = "));
    EXPECT_TRUE(ConsoleHas("renderModelID = 200, position = (12.000000,1523.500000,0.000000)  }"));
}
