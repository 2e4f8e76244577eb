/*
 * Runs a prop's per-frame update: the lid of a medic kit or ammo box, the rigid body's position, a
 * rocket's smoke and ground stop, and straight flight for props without a body. Update calls
 * UpdateLid first, then either copies the body's position or steps the prop by its own clamped
 * time. TrailRocket keeps m_LastEmberTime between calls to pace the smoke.
 */
#include "entities/PropEntity.h"

#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/EntityWorldServices.h"
#include "entities/VehicleServices.h"
#include "entities/WatercraftServices.h"
#include "physics/Havok.h"
#include "platform/system/Random.h"

#include <algorithm>

namespace
{
    // g_FrameStep counts frames of this many milliseconds: with a step of 1 and world speed 1, a
    // frame lasts 0.0333 s.
    const double kFrameUnitMs = 33.333332;

    // The frame's time in seconds of world time.
    float WorldFrameSeconds()
    {
        return static_cast<float>(g_FrameStep * kFrameUnitMs / 1000.0) * gv_worldspeed;
    }

    // A whole random number low..high, both included.
    int32_t RandomWhole(int32_t low, int32_t high)
    {
        // RandomWhole(0, 359) takes sys::rand modulo 360 and adds 0, giving 0..359.
        return low + sys::rand() % (high - low + 1);
    }
}

CPropEntity::CPropEntity()
    : CBaseEntity(),
      m_bLidOpen(false)
{
    m_LastEmberTime = 0.0;
    m_LifetimeMs = -1.0;
    // Starts above kPropLidMax; the first lid update clamps it back into range.
    m_AnimationClock = 1.0;
}

void CPropEntity::PrintStateToConsole()
{
    PrintEntityState("CPropEntity", "Prop");
}

int32_t CPropEntity::GetPhysicsType()
{
    return kPhysicsProp;
}

void CPropEntity::Update(int32_t /*a*/, int32_t /*b*/)
{
    if (g_Engine.m_Paused)
        return;
    // While the round is over, the lid stays where it is and makes no sound.
    if (!g_Engine.m_RoundOver)
        UpdateLid();
    if (m_pRigidBody != nullptr)
    {
        m_vPosition = CHavok::GetEntityBodyPosition(m_pRigidBody);
        // Returning here skips the time step, so m_LastInputTime is not advanced while a body
        // drives the prop. The 40 ms clamp bounds any later step taken from that old time.
        return;
    }
    const double now = GetTimerTime();
    // A gap of 100 ms between updates moves the prop as if 40 ms had passed (dt 0.04 s); a
    // negative gap gives 0.
    const float dt = static_cast<float>(std::clamp(now - m_LastInputTime, 0.0, kPropMaxStepMs) / 1000.0);
    m_LastInputTime = now;
    if (m_Type == PROP_TYPE_ROCKET)
        TrailRocket();
    m_vPosition += m_vMoveVelocity * dt * gv_worldspeed;
}

void CPropEntity::UpdateLid()
{
    const bool open = GetTimerTime() - m_PickupTime < kPropLidOpenMs;
    if (open != m_bLidOpen)
    {
        if (m_Type == PROP_TYPE_MEDIC_KIT)
            g_VehicleServices.m_pfnPlay3DCue("Door_MedicKit", m_vPosition);
        else if (m_Type == PROP_TYPE_AMMO_BOX)
            g_VehicleServices.m_pfnPlay3DCue("Door_AmmoBox", m_vPosition);
    }
    m_bLidOpen = open;
    // With frame step 1 and world speed 1 the fraction moves 0.0367 a frame, so a full swing from
    // 0.0001 to 0.9999 takes about 28 frames.
    const double step = kPropLidRate * WorldFrameSeconds();
    m_AnimationClock = std::clamp(m_AnimationClock + (open ? step : -step), static_cast<double>(kPropLidMin),
                                  static_cast<double>(kPropLidMax));
}

// Smoke behind the rocket, and its stop on the ground: the entity pass sees
// the tiny lifetime as run out and explodes the rocket there.
void CPropEntity::TrailRocket()
{
    const double now = GetTimerTime();
    const float speed = gv_worldspeed;
    // At world speed 0.5 the smoke comes every 200 ms; at speed 0 or below no smoke is made.
    if (speed > 0.0f && now - m_LastEmberTime > kRocketSmokeMs / speed)
    {
        m_LastEmberTime = now;
        if (!g_WatercraftServices.m_pfnIsDedicatedServer())
        {
            const float rotation = static_cast<float>(RandomWhole(0, 359));
            const float frame = static_cast<float>(RandomWhole(0, 3));
            const float size = 0.5f + static_cast<float>(sys::rand()) / 32767.0f;
            g_EntityWorldServices.m_pfnSpawnParticle(kRocketSmokeParticle, m_vPosition, size,
                                                     static_cast<float>(kRocketSmokeLifeMs / speed),
                                                     D3DXVECTOR3(0.0f, 0.0f, 0.0f), rotation, frame);
        }
    }
    if (m_vPosition.y <= kRocketGroundLevel)
    {
        m_LifetimeMs = kRocketImpactLifetime;
        m_vPosition.y = kRocketGroundLevel;
        m_vMoveVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
}
