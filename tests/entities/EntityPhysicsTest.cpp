// tests/entities/EntityPhysicsTest.cpp
//
// The entity and its physics objects on a real physics world: which object
// a position or an orientation goes to, which bodies the entity owns, their
// removal with and without a world, and that no handle outlives a body the
// physics layer deletes (a world reset, the world's border).
#include "engine/Console.h"

#include "entities/EntityTable.h"
#include "physics/CharacterBody.h"
#include "physics/Havok.h"
#include "physics/VehicleInstance.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/support/WorldHarness.h"
#include "tools/fixtures/TestCarDefinition.h"

#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    class EntityPhysicsTest : public EntityRulesTest
    {
    protected:
        EntityPhysicsTest() { m_Settings.m_bPhysics = true; }

        void SetUp() override
        {
            EntityRulesTest::SetUp();
            m_pEntity = Spawn(kTypeTruck, 40);
            ASSERT_NE(m_pEntity, nullptr);
            m_pEntity->m_vPosition = D3DXVECTOR3(0.0f, 1600.0f, 0.0f);
        }

        btRigidBody* AddBall(float x, float y, float z)
        {
            PhysicsBodySettings settings;
            settings.m_pShape = new btSphereShape(1.0f);
            settings.m_bOwnsShape = true;
            settings.m_Motion = PhysicsMotion::Dynamic;
            settings.m_Mass = 1.0f;
            settings.m_Name = kBodyNameProp;
            settings.m_Position = btVector3(x, y, z);
            return CHavok::CreateBody(settings);
        }

        void AddCharacterBody()
        {
            CHavok::CreateCharacterBody(&m_pEntity->m_pCharacterBody, m_pEntity->m_ID, 100.0f, 1600.0f, 0.0f);
            ASSERT_NE(m_pEntity->m_pCharacterBody, nullptr);
        }

        void AddVehicle()
        {
            m_pEntity->m_pVehicle = CHavok::BuildVehicleOnChassis(MakeTestCarDefinition("Truck"),
                                                                  new btBoxShape(btVector3(9.0f, 3.5f, 18.0f)),
                                                                  kTypeTruck, m_pEntity->m_ID, -100.0f, 0.0f, 0.0f);
            ASSERT_NE(m_pEntity->m_pVehicle, nullptr);
        }

        void AddAllObjects()
        {
            m_pEntity->m_pRigidBody = AddBall(0.0f, 1600.0f, 100.0f);
            ASSERT_NE(m_pEntity->m_pRigidBody, nullptr);
            AddCharacterBody();
            AddVehicle();
            m_pEntity->m_PartBodies = { AddBall(50.0f, 1600.0f, 50.0f), AddBall(60.0f, 1600.0f, 50.0f) };
        }

        CBaseEntity* m_pEntity = nullptr;
    };

    bool Near(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        return fabsf(a.x - b.x) < 0.01f && fabsf(a.y - b.y) < 0.01f && fabsf(a.z - b.z) < 0.01f;
    }
}

// The character body wins over the vehicle, the vehicle over the rigid
// body; each only while its flag is set.
TEST_F(EntityPhysicsTest, APositionGoesToTheFirstObjectThatCarriesTheEntity)
{
    AddAllObjects();
    struct Case { const char* name; bool character; bool vehicle; bool rigid; int moved; };
    enum { kNone, kCharacter, kVehicle, kRigid };
    const Case kCases[] = {
        { "all flags", true, true, true, kCharacter },
        { "vehicle and rigid body", false, true, true, kVehicle },
        { "rigid body only", false, false, true, kRigid },
        { "no flags", false, false, false, kNone },
    };
    float x = 500.0f;
    for (const Case& c : kCases)
    {
        x += 100.0f;
        m_pEntity->m_bUseCharacterBody = c.character;
        m_pEntity->m_bUseVehicle = c.vehicle;
        m_pEntity->m_bUseRigidBody = c.rigid;
        CHavok::SetBodyLinearVelocity(m_pEntity->m_pRigidBody, 5.0f, 0.0f, 0.0f);
        const D3DXVECTOR3 character = CHavok::GetCharacterPosition(m_pEntity->m_pCharacterBody);
        const D3DXVECTOR3 vehicle = CHavok::GetVehiclePosition(m_pEntity->m_pVehicle);
        const D3DXVECTOR3 rigid = CHavok::GetBodyPosition(m_pEntity->m_pRigidBody);
        m_pEntity->SetPosition(x, 1700.0f, 10.0f);
        EXPECT_EQ(m_pEntity->m_vPosition.x, x) << c.name;
        const D3DXVECTOR3 target(x, 1700.0f, 10.0f);
        EXPECT_TRUE(Near(CHavok::GetCharacterPosition(m_pEntity->m_pCharacterBody),
                         c.moved == kCharacter ? target : character)) << c.name;
        // The chassis stands the definition's model height higher.
        EXPECT_TRUE(Near(CHavok::GetVehiclePosition(m_pEntity->m_pVehicle),
                         c.moved == kVehicle ? D3DXVECTOR3(x, 1703.0f, 10.0f) : vehicle)) << c.name;
        EXPECT_TRUE(Near(CHavok::GetBodyPosition(m_pEntity->m_pRigidBody), c.moved == kRigid ? target : rigid))
            << c.name;
        const btVector3 velocity = m_pEntity->m_pRigidBody->getLinearVelocity();
        EXPECT_EQ(velocity.x(), c.moved == kRigid ? 0.0f : 5.0f) << c.name;
    }
}

TEST_F(EntityPhysicsTest, AnOrientationGoesToTheSameObject)
{
    AddAllObjects();
    m_pEntity->m_bUseVehicle = true;
    m_pEntity->m_bUseRigidBody = true;
    D3DXMATRIX turned;
    D3DXMatrixRotationY(&turned, 1.5707964f);
    m_pEntity->SetOrientationMatrix(turned);
    EXPECT_EQ(m_pEntity->m_matOrientation(0, 2), turned(0, 2));
    const D3DXMATRIX vehicle = CHavok::GetVehicleRotationMatrix(m_pEntity->m_pVehicle);
    EXPECT_NEAR(vehicle(0, 2), turned(0, 2), 1e-4f);
    const D3DXMATRIX body = CHavok::GetBoneMatrix(m_pEntity->m_pRigidBody);
    EXPECT_NEAR(body(0, 0), 1.0f, 1e-4f);   // the rigid body keeps its rotation
}

TEST_F(EntityPhysicsTest, OwnsItsChassisCharacterAndRigidBodyOnly)
{
    AddAllObjects();
    btRigidBody* stranger = AddBall(0.0f, 1700.0f, 0.0f);
    EXPECT_TRUE(m_pEntity->OwnsPhysicsBody(m_pEntity->m_pRigidBody));
    EXPECT_TRUE(m_pEntity->OwnsPhysicsBody(m_pEntity->m_pCharacterBody->m_pRigidBody));
    EXPECT_TRUE(m_pEntity->OwnsPhysicsBody(m_pEntity->m_pVehicle->m_pChassis));
    EXPECT_FALSE(m_pEntity->OwnsPhysicsBody(stranger));
    EXPECT_FALSE(m_pEntity->OwnsPhysicsBody(m_pEntity->m_PartBodies[0]));
    EXPECT_FALSE(m_pEntity->OwnsPhysicsBody(nullptr));
}

TEST_F(EntityPhysicsTest, RemovesItsCharacterAndPartBodiesFromTheWorld)
{
    AddAllObjects();
    D3DXVECTOR3 position;
    m_pEntity->GetPartBodyPosition(&position, 1);
    EXPECT_TRUE(Near(position, D3DXVECTOR3(60.0f, 1600.0f, 50.0f)));
    for (int index : { -1, 2 })
    {
        m_pEntity->GetPartBodyPosition(&position, index);
        EXPECT_TRUE(Near(position, D3DXVECTOR3(0.0f, 0.0f, 0.0f))) << index;
    }
    const int before = CHavok::CountBodies();
    m_pEntity->RemoveCharacterBody();
    EXPECT_EQ(m_pEntity->m_pCharacterBody, nullptr);
    EXPECT_EQ(CHavok::CountBodies(), before - 1);
    EXPECT_EQ(m_pEntity->GetPartBodyCount(), 2);
    m_pEntity->RemovePartBodies();
    EXPECT_EQ(m_pEntity->GetPartBodyCount(), 0);
    EXPECT_EQ(CHavok::CountBodies(), before - 3);
    RemoveEntity(g_pEntities[40], false);
    EXPECT_EQ(CHavok::CountBodies(), 1);   // only the ground
}

// Every body the entity holds goes when the world is reset; the entity's
// hook forgets each, so its removal afterwards touches none of them.
TEST_F(EntityPhysicsTest, AWorldResetLeavesTheEntityNoHandle)
{
    AddAllObjects();
    UpdateAllEntities();   // the pass hangs the entity's hook on its bodies
    CHavok::ResetWorld();
    EXPECT_EQ(m_pEntity->m_pRigidBody, nullptr);
    EXPECT_EQ(m_pEntity->m_pCharacterBody, nullptr);
    EXPECT_EQ(m_pEntity->m_pVehicle, nullptr);
    EXPECT_EQ(m_pEntity->GetPartBodyCount(), 0);
    RemoveEntity(g_pEntities[40], false);
    EXPECT_EQ(CHavok::CountBodies(), 1);
}

TEST_F(EntityPhysicsTest, APartBodyThatLeavesTheWorldIsForgotten)
{
    btRigidBody* runaway = AddBall(CHavok::kWorldBoxHalf - 5.0f, 3000.0f, 0.0f);
    btRigidBody* stay = AddBall(0.0f, 3000.0f, 0.0f);
    m_pEntity->m_PartBodies = { runaway, stay };
    m_pEntity->WatchPhysicsBodies();
    CHavok::SetBodyLinearVelocity(runaway, 1000.0f, 0.0f, 0.0f);
    CHavok::StepBy(0.05);
    ASSERT_EQ(m_pEntity->GetPartBodyCount(), 1);
    EXPECT_EQ(m_pEntity->m_PartBodies[0], stay);
}

// A body's hook names the entity by slot and unique id: once the entity is
// gone it tells nobody, even when a newer entity holds the slot.
TEST_F(EntityPhysicsTest, AHookOutlivingItsEntityTellsNobody)
{
    btRigidBody* body = AddBall(0.0f, 1700.0f, 0.0f);
    m_pEntity->m_pRigidBody = body;
    m_pEntity->WatchPhysicsBodies();
    m_pEntity->m_pRigidBody = nullptr;   // let go without removing it
    RemoveEntity(g_pEntities[40], false);
    CBaseEntity* successor = Spawn(kTypeProp, 40);
    ASSERT_NE(successor, nullptr);
    successor->m_pRigidBody = body;      // the same handle, not through the hook
    CHavok::ResetWorld();
    EXPECT_EQ(successor->m_pRigidBody, body);
    successor->m_pRigidBody = nullptr;
}

// Without a physics world the bodies went with it: removal only forgets the
// handles.
TEST_F(EntityPhysicsTest, WithoutAWorldRemovalOnlyForgetsTheHandles)
{
    AddAllObjects();
    CHavok::Shutdown();
    ASSERT_EQ(CHavok::m_pWorld, nullptr);
    RemoveEntity(g_pEntities[40], false);
    EXPECT_EQ(g_pEntities[40], nullptr);
    CHavok::Init();
}
