// tests/physics/PhysicsContactListenerTest.cpp
//
// The contact rules: which contacts deal impact damage to whom, which play
// an impact sound, and that the points of a real step reach the listeners.
#include "tests/support/PhysicsTestWorld.h"

#include "physics/Havok.h"
#include "platform/d3d9/D3DXMath.h"
#include "physics/PhysicsContactListener.h"
#include "tests/physics/FakePhysicsOwners.h"

#include <btBulletDynamicsCommon.h>

namespace
{

// Value handed back by the fake connection check; only the online case sets it, and every case
// expects an online contact to deal no damage.
bool g_Connected = false;
int  g_Sounds = 0;
// Stays -1 until the fake sound hook runs, so a test can tell a played sound from none; once
// played it holds the type the listener passed, 60 for these owners.
int  g_SoundType = -1;

bool FakeIsConnected()
{
    return g_Connected;
}

// Counts each call and keeps the last type; the position and strength are ignored.
void FakePlayHitSound(int type, const D3DXVECTOR3&, float)
{
    ++g_Sounds;
    g_SoundType = type;
}

// The only owner slots the tests use; TearDown removes exactly these three, so every test starts
// with empty slots.
const int kVehicleSlot = 920;
const int kCharacterSlot = 921;
const int kOtherSlot = 922;

}   // namespace

class PhysicsContactListenerTest : public PhysicsWorldTest
{
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        // The real services are saved after the base setup and restored in TearDown, so the fakes
        // and their counters never reach another test.
        m_SavedServices = g_ContactServices;
        g_ContactServices = { &FakeIsConnected, &FakePlayHitSound };
        g_Connected = false;
        g_Sounds = 0;
        g_SoundType = -1;
    }
    void TearDown() override
    {
        for (int slot : { kVehicleSlot, kCharacterSlot, kOtherSlot })
            m_Owners.Remove(slot);
        g_ContactServices = m_SavedServices;
        PhysicsWorldTest::TearDown();
    }

    // A body of the kind at a place, owned by a new owner in the slot (none
    // for -1, drawn) with a listener of that owner.
    btRigidBody* MakeBody(const char* name, int slot, const btVector3& at, bool fixed = false)
    {
        PhysicsBodySettings settings;
        settings.m_pShape = new btBoxShape(btVector3(1, 1, 1));
        settings.m_bOwnsShape = true;
        settings.m_Motion = fixed ? PhysicsMotion::Fixed : PhysicsMotion::Dynamic;
        settings.m_Mass = 10.0f;
        settings.m_Name = name;
        settings.m_Position = at;
        btRigidBody* body = CHavok::CreateBody(settings);
        // A slot of -1 gives a body with no owner and no listener, like the wall and ragdoll
        // bodies.
        if (slot >= 0)
        {
            m_Owners.Place(slot, 60).m_pRigidBody = body;
            // Not kept here: Tell reaches it through the body's info, and removing the body is
            // expected to take it with it (see TheListenerGoesWithItsBody).
            CPhysicsContactListener* listener = new CPhysicsContactListener(body);
            listener->m_nEntityType = 60;
            listener->m_nEntityIndex = slot;
        }
        return body;
    }

    CFakePhysicsOwners::Owner& Owner(int slot) { return m_Owners.At(slot); }

    static void Tell(btRigidBody* body, const PhysicsContactEvent& event)
    {
        // Calls the body's listener directly, without a physics step, so a test can deliver one
        // event to exactly the side it chooses.
        CHavok::GetBodyInfo(body)->m_pListener->contactPointAddedCallback(event);
    }

    CFakePhysicsOwners m_Owners;
    ContactServices    m_SavedServices;
};

TEST_F(PhysicsContactListenerTest, AVehicleHittingACharacterHardEnoughHurtsBoth)
{
    struct Case
    {
        const char* name;
        float       strength;
        float       vehicleSpeed;
        bool        connected;
        float       damage;   // to each side
    };
    // The damage is the size of the strength from 10 up: 9.9 gives none, 10 gives 10, -12 gives
    // 12. A vehicle slower than 1, or an online session, gives none whatever the strength.
    const Case kCases[] = {
        { "9.9 is too soft", 9.9f, 5.0f, false, 0.0f },
        { "10 hurts both by 10", 10.0f, 5.0f, false, 10.0f },
        { "the sign of the closing speed does not matter", -12.0f, 5.0f, false, 12.0f },
        { "a vehicle slower than 1 hurts nobody", 20.0f, 0.5f, false, 0.0f },
        { "online the server decides", 20.0f, 5.0f, true, 0.0f },
    };
    for (const Case& c : kCases)
    {
        btRigidBody* vehicle = MakeBody(kBodyNameVehicle, kVehicleSlot, btVector3(0, 1600, 0));
        btRigidBody* character = MakeBody(kBodyNameCharacter, kCharacterSlot, btVector3(4, 1600, 0));
        vehicle->setLinearVelocity(btVector3(c.vehicleSpeed, 0, 0));
        g_Connected = c.connected;
        PhysicsContactEvent event = { vehicle, character, D3DXVECTOR3(2, 1600, 0), c.strength };
        // The same event goes to both listeners; each fills its own owner's damage and names the
        // other slot as attacker.
        Tell(vehicle, event);
        Tell(character, event);
        const CFakePhysicsOwners::Owner* driver = &Owner(kVehicleSlot);
        const CFakePhysicsOwners::Owner* walker = &Owner(kCharacterSlot);
        EXPECT_FLOAT_EQ(walker->m_ImpactDamage, c.damage) << c.name;
        EXPECT_FLOAT_EQ(driver->m_ImpactDamage, c.damage) << c.name;
        if (c.damage > 0.0f)
        {
            EXPECT_EQ(walker->m_ImpactAttacker, kVehicleSlot) << c.name;
            EXPECT_EQ(driver->m_ImpactAttacker, kCharacterSlot) << c.name;
            // The push points away from the vehicle.
            EXPECT_GT(walker->m_vImpactDirection.x, 0.0f) << c.name;
            // The push has the damage as its length: for strength -12 it is a vector of length 12
            // pointing along +x, from the vehicle at x 0 toward the character at x 4.
            EXPECT_NEAR(D3DXVec3Length(&walker->m_vImpactDirection), c.damage, 1e-3f) << c.name;
        }
        EXPECT_EQ(g_Sounds, 0) << c.name;
        // The fixture is torn down and set up again so each case starts with new owners and zeroed
        // counters.
        TearDown();
        SetUp();
    }
}

TEST_F(PhysicsContactListenerTest, WallsRagdollsAndPropsNeverHurt)
{
    btRigidBody* character = MakeBody(kBodyNameCharacter, kCharacterSlot, btVector3(0, 1600, 0));
    btRigidBody* wall = MakeBody(kBodyNameStaticGeometry, -1, btVector3(2, 1600, 0), true);
    btRigidBody* ragdoll = MakeBody(kBodyNameRagdoll, -1, btVector3(-2, 1600, 0));
    btRigidBody* vehicle = MakeBody(kBodyNameVehicle, kVehicleSlot, btVector3(0, 1600, 5));
    vehicle->setLinearVelocity(btVector3(0, 0, -10));
    // A strength of 50 is far above the threshold of 10, so the lack of damage comes from the kind
    // of the other body alone.
    Tell(character, { character, wall, D3DXVECTOR3(1, 1600, 0), 50.0f });
    Tell(vehicle, { vehicle, ragdoll, D3DXVECTOR3(0, 1600, 2), 50.0f });
    EXPECT_EQ(Owner(kCharacterSlot).m_ImpactDamage, 0.0f);
    EXPECT_EQ(Owner(kVehicleSlot).m_ImpactDamage, 0.0f);
    EXPECT_EQ(g_Sounds, 0);
}

TEST_F(PhysicsContactListenerTest, PropsAndVehiclesPlayTheirImpactSound)
{
    btRigidBody* prop = MakeBody(kBodyNameProp, kOtherSlot, btVector3(0, 1600, 0));
    // The other prop has no owner or listener; only the first prop is told, so at most one sound
    // per event.
    btRigidBody* other = MakeBody(kBodyNameProp, -1, btVector3(2, 1600, 0));
    Tell(prop, { prop, other, D3DXVECTOR3(1, 1600, 0), 15.0f });
    EXPECT_EQ(g_Sounds, 1);
    // The type played is the entity type of the prop's listener and owner.
    EXPECT_EQ(g_SoundType, 60);
    // Not drawn: no sound.
    Owner(kOtherSlot).m_bRoot = false;
    Tell(prop, { prop, other, D3DXVECTOR3(1, 1600, 0), 15.0f });
    EXPECT_EQ(g_Sounds, 1);
}

TEST_F(PhysicsContactListenerTest, BodiesAtOnePointStillGetAFiniteDirection)
{
    btRigidBody* vehicle = MakeBody(kBodyNameVehicle, kVehicleSlot, btVector3(0, 1600, 0));
    btRigidBody* character = MakeBody(kBodyNameCharacter, kCharacterSlot, btVector3(0, 1600, 0));
    vehicle->setLinearVelocity(btVector3(5, 0, 0));
    // Both bodies share one position, so the line between them has no length; only the character
    // is told, and the push must come out finite and straight up with the strength 20 as its
    // length.
    Tell(character, { vehicle, character, D3DXVECTOR3(0, 1600, 0), 20.0f });
    const D3DXVECTOR3& push = Owner(kCharacterSlot).m_vImpactDirection;
    EXPECT_TRUE(std::isfinite(push.x) && std::isfinite(push.y) && std::isfinite(push.z));
    EXPECT_NEAR(push.y, 20.0f, 1e-3f);
}

TEST_F(PhysicsContactListenerTest, APropLandingOnTheGroundIsHeardAfterTheStep)
{
    // Starts 1.2 above 1523.5 and falls at 30, half a unit a step; five steps of 1/60 take it down
    // 2.5, and the contact must reach its listener through StepBy alone.
    btRigidBody* prop = MakeBody(kBodyNameProp, kOtherSlot, btVector3(0, 1523.5f + 1.2f, 0));
    prop->setLinearVelocity(btVector3(0, -30, 0));
    for (int i = 0; i < 5; ++i)
        CHavok::StepBy(1.0 / 60.0);
    EXPECT_GE(g_Sounds, 1);
    EXPECT_EQ(g_SoundType, 60);
}

TEST_F(PhysicsContactListenerTest, TheListenerGoesWithItsBody)
{
    btRigidBody* prop = MakeBody(kBodyNameProp, kOtherSlot, btVector3(0, 1523.5f + 1.2f, 0));
    prop->setLinearVelocity(btVector3(0, -30, 0));
    // The owner stops referring to the body before the body is removed.
    Owner(kOtherSlot).m_pRigidBody = nullptr;
    CHavok::RemoveBody(prop);   // the sanitizers see a leaked or twice-freed listener
    for (int i = 0; i < 5; ++i)
        CHavok::StepBy(1.0 / 60.0);
    EXPECT_EQ(g_Sounds, 0);
}

// A contact that lasts is one event: a prop that lands and rests is heard
// for its landing points only, not again on every step it lies there.
TEST_F(PhysicsContactListenerTest, ARestingPropIsHeardOnlyWhenItLands)
{
    // Dropped from rest, 3 above 1523.5, and then left to lie.
    MakeBody(kBodyNameProp, kOtherSlot, btVector3(0, 1523.5f + 3.0f, 0));
    int landing = 0;
    for (int i = 0; i < 3 * 60; ++i)
    {
        CHavok::StepBy(1.0 / 60.0);
        // The count after 61 steps, a second in, is taken as the landing; the two seconds of rest
        // that follow must add no sound.
        if (i == 60)
            landing = g_Sounds;
    }
    EXPECT_GE(landing, 1);
    EXPECT_LE(landing, 20);   // four corners a bounce
    EXPECT_EQ(g_Sounds, landing);
}
