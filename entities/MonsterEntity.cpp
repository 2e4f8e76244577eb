/*
 * Runs a creature that wanders, avenges hits, chases and bites a target and runs from ground
 * vehicles, and handles its keys, orbit camera and HUD when the player drives it. Each living
 * Update steps the AI in a fixed order over shared fields. TakeRevenge sets the target and Wander
 * may pick a goal and state. FollowTarget and then FleeVehicles overwrite m_vGoal and
 * m_MonsterState, so fleeing beats attacking. Steer then turns towards the goal, and the clip's
 * speed moves the body. m_WanderTime is the hand-off between the steps. A dead creature only plays
 * its dying frames and leaves blood.
 */
#include "entities/MonsterEntity.h"

#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/EntityModels.h"
#include "entities/EntityTable.h"
#include "entities/VehicleCamera.h"
#include "entities/VehicleServices.h"
#include "entities/WatercraftCamera.h"
#include "entities/WatercraftHud.h"
#include "entities/WatercraftServices.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"
#include "render/Camera.h"
#include "entities/EntityCommonUpdate.h"
#include "ui/GUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
    const float  kGroundLevel  = 1523.5f;
    // One g_FrameStep unit in ms, a 30th of a second; Animate and ProcessInput convert frame steps
    // with it.
    const double kFrameUnitMs  = 33.333332;
    // Steps are clamped to 40 ms, so a 100 ms stall moves and turns the creature as if 0.04 s had
    // passed.
    const double kMaxStepMs    = 40.0;
    // Scales m_Size for the orbit camera only.
    const float  kModelScale   = 0.225f;
    // Used when the type has no model, to size the whole-animation clip.
    const float  kDefaultTotalFrames = 353.0f;
    const float  kTurnDegrees  = 360.0f;     // a second, at a goal straight to the side
    // 2 degrees per frame unit is 60 degrees a second.
    const float  kInputTurn    = 2.0f;       // degrees a 30th of a second
    const float  kInputSpeed   = 0.175f;
    // Without a rigid body the player's creature moves 0.175 × 100 = 17.5 units a second.
    const float  kInputMoveScale = 100.0f;
    const float  kCameraFactor = 0.0035f;
    const D3DCOLOR kBlack = 0xFF000000;
    const D3DCOLOR kWhite = 0xFFFFFFFF;

    // Type 7's clips by state; the last row plays for any other state.
    const MonsterClip kClips[] = {
        { 1.0f, 31.0f, 0.5f, 0.0f },      // idle
        { 33.0f, 75.0f, 1.0f, 5.6f },     // walk
        { 76.0f, 98.0f, 1.3f, 12.0f },    // run
        { 76.0f, 98.0f, 2.0f, 20.0f },    // charge
        { 201.0f, 221.0f, 1.0f, 0.0f },   // attack
        { 1.0f, 353.0f, 1.0f, 0.0f },     // any other state
    };
    // Six rows: states 0 to 4 index the table directly, and every other state, negative ones
    // included, takes the sixth.
    const int kClipCount = sizeof(kClips) / sizeof(kClips[0]);

    float RandomUnit()
    {
        return static_cast<float>(sys::rand()) / 32767.0f;
    }

    float RandomSpan(float low, float high)
    {
        return low + (high - low) * RandomUnit();
    }

    bool KeyDown(uint8_t code)
    {
        // Code 0 means unbound and reads as up; otherwise the DirectInput high bit marks a held
        // key.
        return code != 0 && (g_Engine.m_DirectInput.m_KeyState[code] & 0x80) != 0;
    }

    D3DXVECTOR3 FlatUnit(const D3DXVECTOR3& v)
    {
        D3DXVECTOR3 flat(v.x, 0.0f, v.z);
        D3DXVECTOR3 out(0.0f, 0.0f, 0.0f);
        // A vector with no horizontal part, such as a goal straight above, gives the zero vector
        // rather than normalizing a zero length.
        if (D3DXVec3Length(&flat) > 0.0f)
            D3DXVec3Normalize(&out, &flat);
        return out;
    }

    bool IsLiveSoldier(CBaseEntity* e)
    {
        return e != nullptr && e->m_State != kStateDead && e->GetPhysicsType() == kPhysicsHuman;
    }
}

MonsterClip GetMonsterClip(int16_t type, int32_t state, float totalFrames)
{
    // Types other than kMonsterTypeWithClips loop their whole animation at speed 0, so Update
    // never moves them forward.
    if (type != kMonsterTypeWithClips)
        return MonsterClip{ 1.0f, totalFrames, 1.0f, 0.0f };
    // kClipCount - 1 is the catch-all row's index, so state 5 or a negative state plays frames 1
    // to 353.
    if (state < 0 || state >= kClipCount - 1)
        return kClips[kClipCount - 1];
    return kClips[state];
}

CMonsterEntity::CMonsterEntity()
    : CBaseEntity(),
      m_MonsterTime(0.0), m_BloodDecalTime(0.0), m_MonsterState(MONSTER_STATE_IDLE), m_WanderTime(0.0),
      m_MonsterTime2(0.0), m_vGoal(0.0f, 0.0f, 0.0f)
{
    // The first wander re-roll comes after 5000 to 10999 ms; Wander rolls a new interval each
    // time.
    m_WanderInterval = 5000.0 + sys::rand() % 6000;
    m_AnimTimeA = 0.0f;
}

void CMonsterEntity::PrintStateToConsole()
{
    PrintEntityState("CMonsterEntity", "Monster");
}

int32_t CMonsterEntity::GetPhysicsType()
{
    return kPhysicsMonster;
}

D3DXVECTOR3 CMonsterEntity::ForwardAxis() const
{
    return D3DXVECTOR3(m_matOrientation(2, 0), m_matOrientation(2, 1), m_matOrientation(2, 2));
}

MonsterClip CMonsterEntity::CurrentClip()
{
    float total = kDefaultTotalFrames;
    // Reads the frame count only for a type inside the model table that has a first model;
    // otherwise 353 frames.
    if (m_Type >= 0 && m_Type < kMaxEntityModels && pEntityModels[m_Type][0] != nullptr)
        total = pEntityModels[m_Type][0]->GetTotalFrames();
    return GetMonsterClip(m_Type, m_MonsterState, total);
}

void CMonsterEntity::Update(int32_t /*a*/, int32_t /*b*/)
{
    const double now = GetTimerTime();
    if (m_State == kStateDead)
    {
        UpdateDead(now);
        return;
    }
    // Time since the last update, clamped to 0 to 40 ms and turned into seconds; m_LastInputTime
    // serves as the last-update clock.
    const float dt = static_cast<float>(std::clamp(now - m_LastInputTime, 0.0, kMaxStepMs) / 1000.0);
    m_LastInputTime = now;
    // Animates with the state left by the previous update; the steps below may change the state,
    // and the move at the end reads the new clip.
    Animate(CurrentClip());
    TakeRevenge(now);
    Wander(now);
    FollowTarget(now);
    FleeVehicles(now);
    Steer(dt);
    // Moves along the orientation's forward row at the clip speed: idle and attack stand still,
    // and charge covers 20 units a second at world speed 1.
    m_vPosition += ForwardAxis() * CurrentClip().speed * dt * gv_worldspeed;
}

// The dying clip, and blood under the body for a while.
void CMonsterEntity::UpdateDead(double now)
{
    const float since = static_cast<float>((now - m_KillTime) / 1000.0);
    // The dying frame grows with the seconds since death and stops at kMonsterDyingLastFrame.
    m_AnimTimeA = std::min(kMonsterDyingFirstFrame + since * kMonsterFramesPerSecond * kMonsterDyingRate,
                           kMonsterDyingLastFrame);
    // Blood falls only within kMonsterBleedMs of death, on about half the updates, and more than
    // kMonsterBloodDecalMs after the last decal.
    if (now - m_KillTime >= kMonsterBleedMs || sys::rand() % 2 != 0 || now - m_BloodDecalTime <= kMonsterBloodDecalMs)
        return;
    m_BloodDecalTime = now;
    // Laid just above ground level under the body, whatever the body's height.
    const D3DXVECTOR3 at(m_vPosition.x, kGroundLevel + 0.3f, m_vPosition.z);
    const float rotation = static_cast<float>(sys::rand() % 360);
    // 5 to 10 from the random fraction plus 0 to 2 whole units: 5 to 12 in all.
    const float size = 5.0f + 5.0f * RandomUnit() + static_cast<float>(sys::rand() % 3);
    g_WatercraftServices.m_pfnAddGroundDecal(at, D3DXVECTOR3(0.0f, 1.0f, 0.0f), kMonsterBloodDecal, size, rotation);
}

void CMonsterEntity::Animate(const MonsterClip& clip)
{
    // Frame time comes from g_FrameStep, not the clamped dt, so the animation is not capped at 40
    // ms.
    const float seconds = static_cast<float>(g_FrameStep * kFrameUnitMs / 1000.0) * gv_worldspeed;
    m_AnimTimeA += clip.rate * seconds * kMonsterFramesPerSecond;
    // A frame outside the clip restarts it: a switch from idle at frame 20 to attack jumps to
    // frame 201.
    if (m_AnimTimeA > clip.lastFrame || m_AnimTimeA < clip.firstFrame)
        m_AnimTimeA = clip.firstFrame;
}

void CMonsterEntity::TakeRevenge(double now)
{
    // Revenge lasts kMonsterRevengeMs after the last hit and needs an attacker slot inside the
    // table.
    if (now - m_LastHitTime >= kMonsterRevengeMs || m_LastAttacker < 0 || m_LastAttacker >= kMaxEntities)
        return;
    CBaseEntity* attacker = g_pEntities[m_LastAttacker];
    // Only a living human is chased; it is set as target again on every update inside the window.
    if (IsLiveSoldier(attacker))
        SetTarget(attacker, 0);
}

void CMonsterEntity::Wander(double now)
{
    const D3DXVECTOR3 toGoal = m_vGoal - m_vPosition;
    // A new goal comes when the interval has run out or the goal is within kMonsterGoalReach;
    // FollowTarget and FleeVehicles stamp m_WanderTime to hold this off.
    if (now - m_WanderTime <= m_WanderInterval && D3DXVec3Length(&toGoal) > kMonsterGoalReach)
        return;
    m_WanderTime = now;
    // Wandering picks only states 0 to 2, the idle, walk and run rows.
    m_MonsterState = sys::rand() % 3;
    m_WanderInterval = 5000.0 + sys::rand() % 6000;
    // The goal lies anywhere in a square of ±kMonsterWanderRange around the creature, at ground
    // level.
    m_vGoal = D3DXVECTOR3(m_vPosition.x + RandomSpan(-kMonsterWanderRange, kMonsterWanderRange), kGroundLevel,
                          m_vPosition.z + RandomSpan(-kMonsterWanderRange, kMonsterWanderRange));
}

// Attack within reach, charge from farther away, and let a dead target go.
// The bite lands on every game frame whose clip frame lies in its window,
// so its damage grows with the frame rate; the creature's rules are kept so.
void CMonsterEntity::FollowTarget(double now)
{
    CBaseEntity* target = m_pTarget;
    if (target == nullptr)
        return;
    if (target->m_State == kStateDead)
    {
        m_pTarget = nullptr;
        // With a parent, the parent drops its target, and this creature's shot count and target
        // time are reset.
        if (m_pParent != nullptr)
        {
            m_pParent->SetTarget(nullptr, 0);
            m_ShotsAtTarget = 0;
            m_TargetTime = now;
        }
        // Zero lets Wander pick a new goal on the next update.
        m_WanderTime = 0.0;
        return;
    }
    const D3DXVECTOR3 offset = target->m_vPosition - m_vPosition;
    // The goal follows the target on every update, and wandering is held off.
    m_vGoal = target->m_vPosition;
    m_WanderTime = now;
    // Full 3D distance, height included.
    if (D3DXVec3Length(&offset) > kMonsterBiteReach)
    {
        m_MonsterState = MONSTER_STATE_CHARGE;
        return;
    }
    m_MonsterState = MONSTER_STATE_ATTACK;   // a standing clip
    if (m_AnimTimeA >= kMonsterBiteFirstFrame && m_AnimTimeA <= kMonsterBiteLastFrame)
        target->ApplyDamage(kMonsterBiteDamage, m_ID, ForwardAxis() * kMonsterBitePush, 0, 0, 1.0f, 10.0f);
}

void CMonsterEntity::FleeVehicles(double now)
{
    // m_FleeUntil holds the last scan time; between scans the threat found last is kept and fled
    // from.
    if (now - m_FleeUntil >= kMonsterVehicleScanMs)
    {
        m_FleeUntil = now;
        m_pThreat = nullptr;
        for (CBaseEntity* other : g_pEntities)
        {
            if (other == nullptr || other == this)
                continue;
            const int32_t physics = other->GetPhysicsType();
            const D3DXVECTOR3 offset = other->m_vPosition - m_vPosition;
            // Only treaded and wheeled vehicles count; with several in range, the one in the
            // highest slot wins, since each later match replaces the earlier.
            if ((physics == kPhysicsTreaded || physics == kPhysicsWheeled) &&
                D3DXVec3Length(&offset) <= kMonsterVehicleRange)
                m_pThreat = other;
        }
    }
    if (m_pThreat == nullptr)
        return;
    const D3DXVECTOR3 away = FlatUnit(m_vPosition - m_pThreat->m_vPosition);
    m_vGoal = m_vPosition + away * kMonsterFleeDistance;
    // Runs after FollowTarget, so charge overrides its attack and a nearby vehicle pulls the
    // creature off its target.
    m_MonsterState = MONSTER_STATE_CHARGE;
    m_WanderTime = now;
}

// Turns towards the goal, faster the farther it lies to the side.
void CMonsterEntity::Steer(float dt)
{
    D3DXVECTOR3 right(m_matOrientation(0, 0), m_matOrientation(0, 1), m_matOrientation(0, 2));
    D3DXVec3Normalize(&right, &right);
    const D3DXVECTOR3 toGoal = FlatUnit(m_vGoal - m_vPosition);
    // d is 1 for a goal straight to the right and 0 for one straight ahead or straight behind, so
    // a goal directly behind gives no turn.
    const float d = D3DXVec3Dot(&right, &toGoal);
    const float ws = gv_worldspeed;
    // World speed enters twice. At d = 1, world speed 1 and dt 0.033, the heading drops by about
    // 12 degrees.
    m_Heading -= d * kTurnDegrees * ws * dt * ws;
    PlaceOnGround(m_Heading, false, true);
}

// ---------------------------------------------------------------------------
// The player's monster.

void CMonsterEntity::ProcessInput()
{
    if (g_GUI.openCount > 0 || g_Engine.m_Paused)
        return;
    float turn = 0.0f;
    float speed = 0.0f;
    // While text entry holds the keys, turn and speed stay 0, but heading and velocity are still
    // applied below.
    if (!g_VehicleServices.m_pfnIsTextEntryActive())
    {
        if (KeyDown(DIK_A))
            turn = kInputTurn;
        // When both keys of a pair are held, D wins over A and S wins over W.
        if (KeyDown(DIK_D))
            turn = -kInputTurn;
        if (KeyDown(DIK_W))
            speed = kInputSpeed;
        if (KeyDown(DIK_S))
            speed = -kInputSpeed;
        g_fOrbitCameraDistance += CraftZoomStep(GetTimerTime());
    }
    if (m_State != kStateDead)
    {
        const float frames = static_cast<float>(g_FrameStep);
        m_Heading += turn * frames;
        // Velocity is set even with a rigid body; only without one is the position moved here.
        m_vMoveVelocity = FlatUnit(ForwardAxis()) * speed;
        // Example: a 1-unit frame step gives 0.0333 s and a forward move of 0.175 × 100 × 0.0333 ≈
        // 0.58 units.
        const float dt = static_cast<float>(std::min(g_FrameStep * kFrameUnitMs, kMaxStepMs) / 1000.0);
        if (m_pRigidBody == nullptr)
            m_vPosition += m_vMoveVelocity * kInputMoveScale * dt;
    }
    g_WatercraftServices.m_pfnRecenterCursor();
    CraftOrbit orbit;
    orbit.yaw = &g_OrbitCameraYaw;
    orbit.pitch = &g_OrbitCameraPitch;
    orbit.distance = &g_fOrbitCameraDistance;
    orbit.turnFactor = kCameraFactor;
    orbit.wheelFactor = kCameraFactor;
    orbit.turnPitch = true;
    orbit.maxDistance = kOrbitMaxDistance;
    // The camera looks at half the scaled size above the body: size 40 gives a raise of 4.5 and a
    // reach of 3.6.
    orbit.lookAtRaise = m_Size * 0.5f * kModelScale;
    orbit.reach = m_Size * 2.0f * kModelScale / 5.0f;
    orbit.waterLimit = true;
    PlaceCraftOrbitCamera(m_vPosition, orbit);
}

// ---------------------------------------------------------------------------
// HUD.

void CMonsterEntity::RenderHUD(uint8_t show)
{
    const double now = GetTimerTime();
    int32_t width = 0;
    int32_t height = 0;
    g_VehicleServices.m_pfnScreenSize(&width, &height);
    // Show 0 draws only the hit flash.
    if (show == 0)
    {
        DrawCraftHitFlash(*this, now, width, height);
        return;
    }
    CD3DFont* font = g_VehicleServices.m_pfnHUDFont();
    if (font == nullptr)
        return;
    char text[128];
    snprintf(text, sizeof(text), "Health Points: %d\nWeapon: N/A\nSpeed: N/A", m_Health);
    int w = 0;
    int h = 0;
    font->GetTextExtent(text, &w, &h);
    // Bottom right with a 4-pixel margin; the black copy goes first and the white one a pixel up
    // and left over it.
    const float x = static_cast<float>(width - w - 4);
    const float y = static_cast<float>(height - h - 4);
    font->DrawText(x, y, kBlack, text);
    font->DrawText(x - 1.0f, y - 1.0f, kWhite, text);
    // The respawn countdown shows only while dead and while the scoreboard key is not held.
    if (m_State != kStateDead || IsActionKeyDown(KEY_ACTION_VIEW_SCOREBOARD))
        return;
    snprintf(text, sizeof(text), "DEAD! Waiting for respawn...( %0.1f Seconds )",
             std::max(kMonsterRespawnMs - (now - m_KillTime), 0.0) / 1000.0);
    font->GetTextExtent(text, &w, &h);
    const float cx = static_cast<float>(width / 2 - w / 2);
    // Centred across the screen, 200 pixels above its middle.
    const float cy = static_cast<float>(height / 2 - 200);
    font->DrawText(cx, cy, kBlack, text);
    font->DrawText(cx - 1.0f, cy - 1.0f, kWhite, text);
}
