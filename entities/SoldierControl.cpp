// The controlled soldier's input: keys by their bindings (engine/
// KeyBindings.h), the mouse and the active game pad turn into the soldier's
// movement, its two animation channels, crouch, jump, aim, fire, reload and
// drop, and the camera that follows it.
//
// Directions: the soldier's orientation rows are in model space, whose z
// runs opposite to the world's; the world's forward of the soldier is row 2
// with z negated and its side axis row 0 with z negated, as the shots, the
// punch and the drop take them, so that the soldier walks where he aims.
//
// Views: in the aiming, first-person and cinematic views the mouse turns the
// soldier itself and the keys move it relative to its own facing; in the
// third-person view the keys give a direction relative to the camera and
// the soldier turns towards it as it goes.
#include "entities/SoldierEntity.h"

#include "engine/ConsoleVariables.h"
#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "platform/d3d9/D3DXMath.h"
#include "engine/KeyBindings.h"
#include "entities/CharacterPose.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/EntityInventory.h"
#include "entities/EntityWorldServices.h"
#include "entities/Interactions.h"
#include "entities/PlayerView.h"
#include "entities/SoldierServices.h"
#include "entities/EntityGrid.h"
#include "physics/Havok.h"
#include "render/Camera.h"
#include "render/ViewState.h"
#include "ui/ChatInput.h"
#include "ui/GUI.h"
#include "world/ControlModes.h"
#include "world/WeaponDefinition.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Turns the controlled soldier's keys, mouse and game pad into its movement, animation
    // channels, heading and camera, once per call of ProcessInput. ProcessInput stops early while
    // a GUI is open or the engine is paused. It then sets the standing or idle animation and,
    // unless chat is open, passes one ControlFrame through eight stages in a fixed order. Each
    // stage reads what earlier stages stored in the frame (crouch, fast run, direct view, speed,
    // strafe, key direction, moving) and may overwrite their animation choices, so the later stage
    // wins. The stages share global view state (g_PlayerView, the orbit camera's yaw, pitch and
    // distance, the zoom flag) with the camera and with SoldierEntity.cpp.
    const double kMaxControlStepMs = 100.0;
    // Fast running is allowed again only once this long has passed since the last shot.
    const double kFastRunAfterShotMs = 250.0;
    // After a jump a new one is locked for the previous jump's duration times this factor, divided
    // by the world speed.
    const double kJumpLockFactor = 1.05;
    const double kDropGapMs = 1000.0;
    const float  kDropSpeed = 400.0f;
    const float  kFiringZoomIn = 5.0f;      // degrees a second while firing aimed
    const float  kFiringZoomOut = 15.0f;    // degrees a second otherwise
    // A trigger or stick axis counts as held at half deflection or more.
    const float  kStickHeld = 0.5f;
    const float  kStickIdle = 0.01f;
    const float  kMouseTurnScale = 4285.71f;
    const float  kPadTurnScale = 7500.0f;
    // The camera pitch limits are in radians: about -40 and +64 degrees.
    const float  kLowestCameraPitch = -0.6981317f;
    const float  kHighestCameraPitch = 1.1170107f;
    const float  kZoomPerMs = 0.02f;
    const double kMaxZoomStepMs = 1000.0;
    const float  kMinCameraDistance = 2.0f;
    const float  kMaxCameraDistance = 20.0f;
    // Lowest height the camera may take; PlaceCamera clamps to it before the obstacle and water
    // checks.
    const float  kLowestCamera = 1524.75f;
    const float  kCameraRaise = 3.75f;
    const float  kCrouchCameraDrop = 2.85f;
    const float  kFirstPersonCrouchDrop = 1.85f;
    const float  kWaterClearance = 0.5f;
    const float  kSwimDepth = 10.0f;
    const double kBlendInMs = 400.0;
    // The material id that UpdateFootsteps stores in m_Material when the soldier is under water.
    const int    kWaterMaterial = 4;
    const int    kHeadBone = 6;
    const float  kPushAwaySpeed = 20.0f;

    CDirectInput& Input()
    {
        return g_Engine.m_DirectInput;
    }

    bool Held(int action)
    {
        return IsActionKeyDown(action);
    }

    // DirectInput marks a pressed key or button with the high bit, 0x80, of its state byte.
    bool KeyHeld(uint8_t key)
    {
        return (Input().m_KeyState[key] & 0x80) != 0;
    }

    bool MouseButton(int button)
    {
        return (Input().m_MouseState.buttons[button] & 0x80) != 0;
    }

    bool Pad()
    {
        return Input().m_PadConnected;
    }

    bool PadButton(uint16_t mask)
    {
        return Pad() && Input().IsPadButtonDown(mask);
    }

    // Falls back to 1 when the world speed is zero or negative, so the durations divided by it
    // never blow up or turn negative.
    float WorldSpeed()
    {
        return gv_worldspeed > 0.0f ? gv_worldspeed : 1.0f;
    }

    // 57.29578 is 180 divided by pi.
    float Degrees(float radians)
    {
        return radians * 57.29578f;
    }

    // Drops the height and rescales to unit length, so a tilted axis still gives a full-speed
    // ground direction.
    D3DXVECTOR3 Flat(D3DXVECTOR3 v)
    {
        v.y = 0.0f;
        D3DXVec3Normalize(&v, &v);
        return v;
    }

    // The soldier's forward and side axes in the world's ground plane.
    D3DXVECTOR3 WorldForward(const D3DXMATRIX& m)
    {
        // Example: at heading 0 UpdateFacing makes row 2 (0, 0, 1), so the world forward is (0, 0,
        // -1).
        return Flat(D3DXVECTOR3(m(2, 0), m(2, 1), -m(2, 2)));
    }

    D3DXVECTOR3 WorldSide(const D3DXMATRIX& m)
    {
        return Flat(D3DXVECTOR3(m(0, 0), m(0, 1), -m(0, 2)));
    }

    // Where the camera looks, in the ground plane, and its right hand.
    D3DXVECTOR3 CameraLook()
    {
        // The orbit yaw is in radians; a yaw of 0 looks along +x.
        return D3DXVECTOR3(cosf(g_OrbitCameraYaw), 0.0f, sinf(g_OrbitCameraYaw));
    }

    D3DXVECTOR3 CameraRight()
    {
        const D3DXVECTOR3 look = CameraLook();
        // The look direction turned a quarter turn in the ground plane: a yaw of 0 gives a right
        // hand of (0, 0, -1).
        return D3DXVECTOR3(look.z, 0.0f, -look.x);
    }

    // The heading at which the soldier's world forward is the direction.
    float HeadingTowards(const D3DXVECTOR3& direction)
    {
        // Inverts WorldForward: (0, 0, -1) gives atan2(0, 1) = 0 degrees, and (1, 0, 0) gives -90,
        // whose row 2 from UpdateFacing is (1, 0, 0).
        return Degrees(atan2f(-direction.x, -direction.z));
    }
}

// What one call of ProcessInput has decided so far.
struct CSoldierEntity::ControlFrame
{
    // Timer time in milliseconds, taken once so every stage of the frame uses the same instant.
    double                  now = 0.0;
    // Clamped to 0 to 0.1 seconds by ProcessInput.
    float                   dt = 0.0f;            // seconds
    const WeaponDefinition* row = nullptr;
    InventorySlot*          slot = nullptr;
    bool                    alive = true;
    bool                    crouch = false;
    bool                    fastRun = false;
    // Chooses between the two movement and turning paths described in the header.
    bool                    directView = false;   // aiming, first person or cinematic
    bool                    emptyHand = false;
    float                   speed = 0.0f;         // s: along the forward axis
    float                   strafe = 0.0f;        // r: along the side axis
    // Right is positive x and backward is positive z; keys and stick add up, so the magnitude can
    // exceed 1.
    float                   keyX = 0.0f;          // the third-person key direction
    float                   keyZ = 0.0f;
    bool                    moving = false;
};

void CSoldierEntity::ProcessInput()
{
    // Returns before anything is touched, so the velocity of the last processed frame stays as it
    // was.
    if (g_GUI.openCount > 0 || g_Engine.m_Paused)
        return;
    // The use and number keys act on what the soldier touches first.
    ProcessPlayerInteractions(this);
    ControlFrame f;
    f.now = GetTimerTime();
    // Both timestamps are renewed on every frame that gets past the GUI and pause check.
    m_LastUseTime = m_LastInputTime = f.now;
    // Example: a 250 ms gap is clamped to 100 ms and gives 0.1 s; a negative gap after a timer
    // reset gives 0.
    f.dt = static_cast<float>(std::clamp(f.now - m_LastInputStep, 0.0, kMaxControlStepMs) / 1000.0);
    m_LastInputStep = f.now;
    f.slot = &CurrentSlot();
    f.row = &CurrentWeapon();
    f.alive = m_State != kStateDead;
    f.emptyHand = f.slot->m_Weapon == kWeaponNone;

    // Both channels default to the weapon's standing animation; the stages below replace it when
    // the soldier moves, fires, reloads, swims or jumps.
    m_AnimIdA = m_AnimIdB = f.row->m_AnimStand;
    m_AnimTimeA = m_AnimTimeB = static_cast<float>(AnimationClockWithin(m_AnimIdA));
    // After a while of standing the soldier drifts into an idle animation.
    int32_t idleA = m_AnimIdA, idleB = m_AnimIdB;
    // The idle candidates replace the standing pose only after the idle time passes the delay;
    // AnimateControlled resets that time whenever channel A plays something other than an idle
    // animation.
    ChooseIdleAnimation(this, &idleA, &idleB);
    if (m_IdleTimers.m_IdleMs > kIdleChoiceDelayMs)
    {
        m_AnimIdA = idleA;
        m_AnimIdB = idleB;
    }
    // With chat open the soldier stops and keeps the standing or idle pose; no later stage runs,
    // so the camera is not placed either.
    if (chatInputOpen)
    {
        m_vMoveVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return;
    }

    // The order matters: ReadActions sets crouch, fast run and direct view for ReadMovement;
    // AnimateControlled overrides the walking animations; ApplyVelocity must see the final channel
    // B to time its blend; Turn needs the moving flag and key direction.
    ReadActions(f, f.now);
    ReadMovement(f);
    ReadFire(f, f.now);
    AnimateControlled(f, f.now);
    ApplyVelocity(f, f.now);
    Turn(f);
    LookAndZoom(f, f.now);
    PlaceCamera(f);
}

// Camera cycle, crouch, run mode and aim (the flags of this frame), then
// reload, jump and drop.
void CSoldierEntity::ReadActions(ControlFrame& f, double now)
{
    // Both flags are cleared each frame, so they hold only while their input is held.
    g_PlayerView.m_bAiming = false;
    g_PlayerView.m_bCrouching = false;
    if (Held(KEY_ACTION_CYCLE_CAMERA_VIEWS) || PadButton(kPadY))
        g_SoldierServices.m_pfnCycleCameraType();
    // A dead soldier is forced out of the first-person view.
    if (!f.alive)
        g_bFirstPersonCamera = 0;

    f.crouch = (Held(KEY_ACTION_CROUCH_MODIFIER) || PadButton(kPadB)) && f.alive;
    g_PlayerView.m_bCrouching = f.crouch;
    // m_bCrouching still holds the last frame's crouch here, because AnimateControlled stores this
    // frame's only later, so the physics shape switches only when crouch changes.
    if (m_pCharacterBody != nullptr && f.crouch != m_bCrouching)
        CHavok::SwitchCharacterShape(m_pCharacterBody, f.crouch);

    // Fast run is the default; holding the sprint modifier binding turns it off, as do a shot
    // within 250 ms, a reload, death or a weapon without the one-handed pose.
    f.fastRun = !Held(KEY_ACTION_SPRINT_MODIFIER) && now - m_LastShotTime >= kFastRunAfterShotMs && !m_bReloading &&
                f.alive && f.row->m_OneHandedPose;

    // Right mouse button, or pad trigger 0 past half.
    const bool aimAsked = MouseButton(1) || (Pad() && Input().m_PadTriggers[0] >= kStickHeld);
    if (aimAsked && f.row->m_CanAim && !m_bJumpAnimating && !m_bReloading && f.alive)
    {
        // After a pause longer than the cutoff the soldier snaps to the camera's look; while
        // aiming goes on, m_LastActionTime is renewed each frame, so it never snaps again and the
        // mouse turns it instead.
        if (now - m_LastActionTime > gv_soldier_aim_snap_cutoff_ms)
            SetHeading(HeadingTowards(CameraLook()));
        g_PlayerView.m_bAiming = true;
        m_LastActionTime = now;
        if (f.slot->m_Weapon == SOLDIER_ITEM_SCOPE && !g_bCinematicCamera)
            g_ZoomFlag = 1;
    }
    // In the first-person view any weapon in hand counts as aiming.
    if (g_bFirstPersonCamera && !f.emptyHand)
        g_PlayerView.m_bAiming = true;
    f.directView = g_PlayerView.m_bAiming || g_bFirstPersonCamera || g_bCinematicCamera;

    if ((Held(KEY_ACTION_RELOAD) || PadButton(kPadX)) && !f.emptyHand && !m_bJumpAnimating)
        Reload();

    // Example: an 800 ms jump at world speed 1 locks the next jump for 840 ms; at world speed 2,
    // for 420 ms.
    const double lock = m_JumpDuration * kJumpLockFactor / WorldSpeed();
    if (Held(KEY_ACTION_JUMP) && !m_bReloading && now - m_JumpTime > lock)
    {
        m_JumpTime = now;
        m_JumpAnimation = SOLDIER_ANIM_JUMP;
        m_JumpDuration = kSoldierJumpMs;
        m_JumpValues[0] = 1.0f;
        m_JumpValues[1] = 0.0f;
        m_JumpCounters[0] = m_JumpCounters[1] = 0;
    }

    const bool drop = Held(KEY_ACTION_DROP_CURRENT_ITEM) || PadButton(kPadA);
    // At most one drop a second. Online only a request is sent and nothing is dropped here.
    if (drop && !m_bReloading && !f.emptyHand && now - m_LastDropTime >= kDropGapMs)
    {
        m_LastDropTime = now;
        if (g_EntityWorldServices.m_pfnIsConnected())
            g_SoldierServices.m_pfnSendDropItemRequest(m_ID);
        else
        {
            // Offline the item is thrown along model row 2 raised by 0.25 before normalizing: at
            // heading 0, (0, 0.25, 1) becomes about (0, 0.243, 0.970), then (0, 97, -388) after
            // the z flip and the scale by 400.
            D3DXVECTOR3 v(m_matOrientation(2, 0), m_matOrientation(2, 1) + 0.25f, m_matOrientation(2, 2));
            D3DXVec3Normalize(&v, &v);
            v.z = -v.z;
            v *= kDropSpeed;
            DropWeapon(this, m_CurrentSlot, v.x, v.y, v.z, false);
        }
    }
}

// Speed, strafe and the walking animations.
void CSoldierEntity::ReadMovement(ControlFrame& f)
{
    // The third-person view has its own movement reading; the rest of this method serves the
    // direct views.
    if (!f.directView)
    {
        ReadThirdPersonMovement(f);
        return;
    }
    const WeaponDefinition& row = *f.row;
    const bool forward = Held(KEY_ACTION_MOVE_FORWARDS) || (Pad() && Input().m_PadLeftStick[1] >= kStickHeld);
    const bool backward = Held(KEY_ACTION_MOVE_BACKWARDS) || (Pad() && Input().m_PadLeftStick[1] <= -kStickHeld);
    // Channel A jogs with the weapon's forward animation only when the slot's first flag byte is
    // set, otherwise with the empty-hand jog.
    const int32_t jogA = f.slot->m_Flags[0] ? row.m_AnimForward : static_cast<int32_t>(SOLDIER_ANIM_JOG_EMPTY);
    // Forward wins when forward and backward are both held.
    if (forward && f.crouch)
    {
        f.speed = kSoldierCrouchSpeed;
        m_AnimIdA = m_AnimIdB = SOLDIER_ANIM_CROUCH_WALK;
    }
    else if (forward)
    {
        f.speed = f.fastRun ? kSoldierRunSpeed : kSoldierJogSpeed;
        m_AnimIdA = f.fastRun ? row.m_AnimForwardAlt : jogA;
        m_AnimIdB = f.fastRun ? row.m_AnimForwardAlt : row.m_AnimForward;
    }
    else if (backward && f.crouch)
    {
        f.speed = -kSoldierCrouchSpeed;
        m_AnimIdA = m_AnimIdB = SOLDIER_ANIM_CROUCH_WALK;
    }
    else if (backward)
    {
        f.speed = -kSoldierBackwardSpeed;
        m_AnimIdA = m_AnimIdB = SOLDIER_ANIM_WALK_BACKWARD;
    }
    else if (f.crouch)
        m_AnimIdA = m_AnimIdB = row.m_AnimBack;
    m_AnimTimeA = static_cast<float>(AnimationClockWithin(m_AnimIdA));
    m_AnimTimeB = static_cast<float>(AnimationClockWithin(m_AnimIdB));
    // Crouching backward plays the crouch walk in reverse: a clock of 0.3 becomes 0.7.
    if (backward && f.crouch && !forward)
        m_AnimTimeA = m_AnimTimeB = 1.0f - m_AnimTimeB;
    if (f.crouch && !forward && !backward)
        m_AnimTimeA = m_AnimTimeB = 1.0f;

    const bool left = Held(KEY_ACTION_STRAFE_LEFT);
    const bool right = Held(KEY_ACTION_STRAFE_RIGHT);
    // Strafing replaces forward and backward movement, so the two never combine; left is positive
    // along the side axis. The pad stick's x turns the soldier in these views instead (see Turn).
    if (left || right)
    {
        f.speed = 0.0f;
        f.strafe = left ? kSoldierStrafeSpeed : -kSoldierStrafeSpeed;
        m_AnimIdA = jogA;
        m_AnimIdB = left ? SOLDIER_ANIM_STRAFE_LEFT : SOLDIER_ANIM_STRAFE_RIGHT;
        m_AnimTimeB = static_cast<float>(AnimationClockWithin(m_AnimIdB));
    }
    f.moving = f.speed != 0.0f || f.strafe != 0.0f;
}

void CSoldierEntity::ReadThirdPersonMovement(ControlFrame& f)
{
    const WeaponDefinition& row = *f.row;
    const float stickX = Pad() ? Input().m_PadLeftStick[0] : 0.0f;
    const float stickY = Pad() ? Input().m_PadLeftStick[1] : 0.0f;
    const auto one = [](bool held) { return held ? 1.0f : 0.0f; };
    // Example: the forward key with the stick at rest gives keyZ = 0 - 1 - 0 = -1; the forward key
    // plus a full stick forward gives -2.
    f.keyX = one(Held(KEY_ACTION_STRAFE_RIGHT)) - one(Held(KEY_ACTION_STRAFE_LEFT)) + stickX;
    f.keyZ = one(Held(KEY_ACTION_MOVE_BACKWARDS)) - one(Held(KEY_ACTION_MOVE_FORWARDS)) - stickY;
    const bool anyKey = Held(KEY_ACTION_STRAFE_RIGHT) || Held(KEY_ACTION_STRAFE_LEFT) ||
                        Held(KEY_ACTION_MOVE_BACKWARDS) || Held(KEY_ACTION_MOVE_FORWARDS);
    // With no key and both stick axes within 0.01 of rest the soldier stands, in the crouched back
    // pose when crouching.
    if (!anyKey && std::fabs(stickX) <= kStickIdle && std::fabs(stickY) <= kStickIdle)
    {
        if (f.crouch)
        {
            m_AnimIdA = m_AnimIdB = row.m_AnimBack;
            m_AnimTimeA = m_AnimTimeB = 1.0f;
        }
        return;
    }
    // The speed always runs along the soldier's own forward axis; Turn swings the soldier round
    // towards the key direction.
    f.moving = true;
    if (f.crouch)
    {
        f.speed = kSoldierCrouchSpeed;
        m_AnimIdA = row.m_AnimBack;
        m_AnimIdB = SOLDIER_ANIM_CROUCH_WALK;
    }
    else if (f.fastRun)
    {
        f.speed = kSoldierRunSpeed;
        m_AnimIdA = m_AnimIdB = row.m_AnimForwardAlt;
    }
    else
    {
        f.speed = kSoldierJogSpeed;
        m_AnimIdA = f.slot->m_Flags[0] ? row.m_AnimForward : static_cast<int32_t>(SOLDIER_ANIM_JOG_EMPTY);
        m_AnimIdB = row.m_AnimForward;
    }
    m_AnimTimeA = static_cast<float>(AnimationClockWithin(m_AnimIdA));
    m_AnimTimeB = static_cast<float>(AnimationClockWithin(m_AnimIdB));
}

// Fire, and the firing zoom that holding fire while aiming builds up.
void CSoldierEntity::ReadFire(ControlFrame& f, double /*now*/)
{
    const bool fire = MouseButton(0) || (Pad() && Input().m_PadTriggers[1] >= kStickHeld);
    // No firing from a seat or in mid-jump.
    if (fire && m_Seat < 0 && !m_bJumpAnimating)
    {
        UseItem(1, 0, nullptr, 1, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f);
        // Example at dt = 0.1 s: each aimed, loaded shot frame adds 0.5 degrees up to
        // kMaxFiringZoom, and each other frame takes 1.5 degrees off down to 0.
        if (g_PlayerView.m_bAiming && f.slot->m_Clip > 0 && !f.emptyHand)
        {
            g_PlayerView.m_FiringZoom = std::min(kMaxFiringZoom, g_PlayerView.m_FiringZoom + kFiringZoomIn * f.dt);
            return;
        }
    }
    g_PlayerView.m_FiringZoom = std::max(0.0f, g_PlayerView.m_FiringZoom - kFiringZoomOut * f.dt);
}

// The weapon's poses, the reload, swimming and the jump over the walking
// animations.
void CSoldierEntity::AnimateControlled(ControlFrame& f, double now)
{
    const WeaponDefinition& row = *f.row;
    const double ws = WorldSpeed();
    // Aiming with the slot's first flag set holds the fire animation at its end pose.
    if (g_PlayerView.m_bAiming && f.slot->m_Flags[0])
    {
        m_AnimIdA = row.m_AnimFire;
        m_AnimTimeA = row.m_FireAnimEnd;
    }
    // The alt-mode item, when the soldier is not in alt weapon mode, never plays the fire
    // animation.
    const bool plainAltItem = f.slot->m_Weapon == SOLDIER_ITEM_ALT_MODE && !m_bAltWeaponMode;
    const double fireLength = row.m_FireAnimTime / ws;
    const double longest = std::max<double>(row.m_FireAnimTime, row.m_AimHoldTime) / ws;
    const double hold = std::max<double>(row.m_AimHoldTime2, row.m_FireAnimTime) / ws;
    // The fire animation runs while the shot is younger than the longer of fire and aim hold time,
    // or the last action younger than the hold; example: fire time 200 ms, 100 ms after the shot,
    // t = 0.5 gives start + 0.5 × span, and after 200 ms the end pose.
    if (!plainAltItem && fireLength > 0.0 && (now - m_LastShotTime < longest || now - m_LastActionTime < hold))
    {
        const double t = std::min(1.0, (now - m_LastShotTime) / fireLength);
        m_AnimIdA = row.m_AnimFire;
        m_AnimTimeA = t >= 1.0 ? row.m_FireAnimEnd : row.m_FireAnimStart + static_cast<float>(t) * row.m_FireAnimSpan;
    }
    // A one-handed weapon fired while standing shows the fire pose on both channels.
    if (m_AnimIdA == row.m_AnimFire && m_AnimIdB == row.m_AnimStand && row.m_OneHanded)
    {
        m_AnimIdB = m_AnimIdA;
        m_AnimTimeB = m_AnimTimeA;
    }
    // The reload replaces the fire pose on channel A; its time runs from 0 to 1 over the reload
    // time scaled by the world speed.
    if (m_bReloading && row.m_ReloadTime > 0.0f)
    {
        m_AnimIdA = row.m_AnimReload;
        m_AnimTimeA = static_cast<float>(std::min(1.0, (now - m_ReloadStartTime) / (row.m_ReloadTime / ws)));
    }
    const float water = static_cast<float>(g_EntityWorldServices.m_pfnGetWaterHeight());
    // In water at least 10 units deep above the soldier's position, swimming replaces both
    // channels.
    if (m_Material == kWaterMaterial && water - m_vPosition.y >= kSwimDepth)
        m_AnimIdA = m_AnimIdB = f.moving ? SOLDIER_ANIM_SWIM : SOLDIER_ANIM_TREAD_WATER;
    const double jump = m_JumpDuration / ws;
    // The jump overrides everything else. m_bJumpAnimating is set only here, so the earlier stages
    // of a frame see the previous frame's value.
    if (jump > 0.0 && now - m_JumpTime < jump)
    {
        m_AnimIdA = m_AnimIdB = m_JumpAnimation;
        m_AnimTimeA = m_AnimTimeB = static_cast<float>(std::clamp((now - m_JumpTime) / jump, 0.0, 1.0));
        m_bJumpAnimating = true;
    }
    else
        m_bJumpAnimating = false;
    // Stored for next frame's shape-change test in ReadActions.
    m_bCrouching = f.crouch;
    if (m_AnimIdA != ANIM_IDLE && m_AnimIdA != ANIM_IDLE_CHECK_WEAPON && m_AnimIdA != ANIM_IDLE_WATCHING &&
        m_AnimIdA != SOLDIER_ANIM_IDLE_READY)
        m_IdleTimers.m_IdleMs = 0.0;
}

// The soldier moves along its own axes; with animation blending it starts
// and stops over the 400 ms that channel B takes to change.
void CSoldierEntity::ApplyVelocity(ControlFrame& f, double now)
{
    // The change time is recorded before the early returns, so it stays current while seated or
    // dead.
    if (m_AnimIdB != m_LastAnimIdB)
    {
        m_LastAnimIdB = m_AnimIdB;
        m_AnimBChangeTime = now;
    }
    // In these cases the velocity is left as it was, not zeroed.
    if (g_Engine.m_Paused || m_Seat >= 0 || !f.alive || g_Engine.m_Console.m_Visible)
        return;
    float b = 1.0f;
    if (gv_anim_blending >= 1.0f)
    {
        // Example while moving: 100 ms after channel B changed, b = 0.25 and the soldier moves at
        // a quarter of its speed; after 400 ms, at full speed.
        b = static_cast<float>(std::clamp((now - m_AnimBChangeTime) / kBlendInMs, 0.0, 1.0));
        if (f.speed == 0.0f && f.strafe == 0.0f)
            b = 1.0f - b;
    }
    m_vMoveVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // The jump animation carries no walking velocity.
    if (!m_bJumpAnimating)
        m_vMoveVelocity = WorldForward(m_matOrientation) * f.speed * b + WorldSide(m_matOrientation) * f.strafe * b;
    m_QueryResultA = -1;
    m_QueryResultB = 0;
    // Online, nobody stands inside another: the soldier is pushed apart.
    D3DXVECTOR3 away;
    // An online overlap replaces the walking velocity with a push of 20 along the direction the
    // query returns.
    if (g_EntityWorldServices.m_pfnIsConnected() &&
        FindEntityAlongSegment(m_vPosition.x, m_vPosition.y, m_vPosition.z, m_ID, &away, &m_QueryResultB,
                               &m_QueryResultA))
        m_vMoveVelocity = away * kPushAwaySpeed;
}

void CSoldierEntity::Turn(ControlFrame& f)
{
    const MouseState& mouse = Input().m_MouseState;
    const float ws = WorldSpeed();
    if (f.directView)
    {
        // Mouse x is a per-frame delta, scaled and then multiplied by dt when applied; the left
        // stick's x and a third of the right stick's x add to it, and the zoom flag cuts the rate
        // to a quarter.
        float rate = static_cast<float>(g_MouseSensitivity) * kMouseTurnScale * static_cast<float>(mouse.lX);
        if (Pad())
            rate += Input().m_PadLeftStick[0] * f.dt * kPadTurnScale * gv_x360_controller_sensitivity +
                    0.33f * Input().m_PadRightStick[0] * f.dt * kPadTurnScale * gv_x360_controller_sensitivity;
        if (g_ZoomFlag)
            rate *= 0.25f;
        SetHeading(m_Heading + rate * f.dt);
        return;
    }
    // In the third-person view the soldier turns only while it moves.
    if (!f.moving)
        return;
    // The turn rate follows how far the wanted direction lies to the side: straight ahead gives 0,
    // fully sideways the full rate. Example at heading 0, wanted +x: d = 1, the heading falls,
    // towards HeadingTowards(+x) = -90.
    const D3DXVECTOR3 wanted = Flat(CameraRight() * f.keyX + CameraLook() * -f.keyZ);
    const D3DXVECTOR3 side = WorldSide(m_matOrientation);
    const float d = D3DXVec3Dot(&wanted, &side);
    float rate = -d * gv_max_character_rotation_per_second * ws;
    // Straight behind also gives d = 0, so a reversal of either axis (same size, opposite sign,
    // nonzero) adds one frame of full-rate turning to start the swing.
    const bool reversed = (std::fabs(f.keyX) == std::fabs(m_PrevKeyX) && f.keyX != m_PrevKeyX && f.keyX != 0.0f) ||
                          (std::fabs(f.keyZ) == std::fabs(m_PrevKeyZ) && f.keyZ != m_PrevKeyZ && f.keyZ != 0.0f);
    if (reversed)
        rate += gv_max_character_rotation_per_second * ws;
    // The previous keys change only on nonzero input, so releasing and then pressing the opposite
    // key still counts as a reversal.
    if (std::fabs(f.keyX) > 0.001f || std::fabs(f.keyZ) > 0.001f)
    {
        m_PrevKeyX = f.keyX;
        m_PrevKeyZ = f.keyZ;
    }
    SetHeading(m_Heading + rate * f.dt);
}

void CSoldierEntity::LookAndZoom(ControlFrame& f, double now)
{
    const MouseState& mouse = Input().m_MouseState;
    const float sensitivity = static_cast<float>(g_MouseSensitivity);
    // Per-frame limit converted from degrees to radians: 10 degrees gives about 0.175. Only the
    // mouse yaw is clamped by it.
    const float limit = gv_max_character_rotation_per_frame * 0.017453292f;
    float yaw = std::clamp(static_cast<float>(mouse.lX) * sensitivity, -limit, limit);
    float pitch = static_cast<float>(mouse.lY) * sensitivity * g_MouseYFactor;
    if (Pad())
    {
        yaw += Input().m_PadRightStick[0] * gv_x360_controller_sensitivity * f.dt * 3.5f;
        pitch += Input().m_PadRightStick[1] * gv_x360_controller_sensitivity * f.dt;
    }
    g_OrbitCameraYaw -= yaw;
    // Keeps the pitch within the limits of about -40 and +64 degrees.
    g_OrbitCameraPitch = std::clamp(g_OrbitCameraPitch + pitch, kLowestCameraPitch, kHighestCameraPitch);

    // Each wheel unit moves the distance by 3 times the sensitivity.
    float distance = g_fOrbitCameraDistance - sensitivity * 3.0f * static_cast<float>(mouse.lZ);
    // Keys change the distance by 0.02 per millisecond since the last step, the gap capped at 1000
    // ms: 16 ms gives 0.32, and never more than 20 in one step. The zoom-in keys add it, the
    // zoom-out keys subtract it.
    const float step = static_cast<float>(std::min(now - m_LastZoomStep, kMaxZoomStepMs)) * kZoomPerMs;
    m_LastZoomStep = now;
    if (Held(KEY_ACTION_ZOOM_CAMERA_IN) || KeyHeld(DIK_SUBTRACT) || PadButton(kPadLeftShoulder))
        distance += step;
    if (Held(KEY_ACTION_ZOOM_CAMERA_OUT) || KeyHeld(DIK_ADD) || PadButton(kPadRightShoulder))
        distance -= step;
    // Clamped to 2 to 20.
    g_fOrbitCameraDistance = std::clamp(distance, kMinCameraDistance, kMaxCameraDistance);
}

// The cinematic view's fly-by; else behind the soldier at the camera
// distance, or beside it while aiming; never below the ground's camera height, in front of the first obstacle
// and clear of the water surface.
void CSoldierEntity::PlaceCamera(ControlFrame& f)
{
    // The cinematic view places its own camera and sets no view here.
    if (g_bCinematicCamera)
    {
        PlaceFlyByView(*this);
        return;
    }
    const float s = 0.225f;
    // The eye sits m_Size × 0.433 above the position: m_Size 20 gives about 8.66.
    const D3DXVECTOR3 eye = m_vPosition + D3DXVECTOR3(0.0f, m_Size * 0.55f * s * 3.5f, 0.0f);
    // A positive pitch points the look downward, so the orbit camera rises behind the eye.
    const D3DXVECTOR3 look(cosf(g_OrbitCameraYaw) * cosf(g_OrbitCameraPitch), -sinf(g_OrbitCameraPitch),
                           sinf(g_OrbitCameraYaw) * cosf(g_OrbitCameraPitch));
    D3DXVECTOR3 camera;
    // A positive camera style puts the eye 10.5 above the position and one unit forward; otherwise
    // it rides the head bone.
    if (g_bFirstPersonCamera)
        camera = gv_fps_camera_style > 0.0f ? m_vPosition + D3DXVECTOR3(0.0f, 10.5f, 0.0f) + WorldForward(m_matOrientation)
                                            : GetBoneWorldPosition(kHeadBone);
    else if (g_PlayerView.m_bAiming)
    {
        // While aiming, m_AnimSpeed carries the orbit pitch, which GetAimDirection in
        // SoldierEntity.cpp uses for the aim's height; it is reset to 0 in the orbit view.
        m_AnimSpeed = g_OrbitCameraPitch;
        // Over the shoulder: offset along the side axis by the weapon's aim zoom, 5 up and 3 back.
        camera = m_vPosition - WorldSide(m_matOrientation) * f.row->m_AimZoom + D3DXVECTOR3(0.0f, 5.0f, 0.0f) -
                 WorldForward(m_matOrientation) * 3.0f;
    }
    else
    {
        m_AnimSpeed = 0.0f;
        // k = m_Size × 0.09: m_Size 20 gives 1.8, so a distance of 10 puts the camera 18 units
        // back along the look from the eye, then 3.75 higher.
        const float k = m_Size * 2.0f * s / 5.0f;
        camera = eye - look * g_fOrbitCameraDistance * k + D3DXVECTOR3(0.0f, kCameraRaise, 0.0f);
    }
    if (f.crouch && !g_ZoomFlag)
        camera.y -= g_bFirstPersonCamera ? kFirstPersonCrouchDrop : kCrouchCameraDrop;
    // The floor is applied before the obstacle test, so a hit can still move the camera.
    camera.y = std::max(camera.y, kLowestCamera);
    D3DXVECTOR3 hit;
    // The ray runs from the eye to the camera; the camera is pulled in to the first hit, so
    // nothing stands between it and the soldier.
    if (!g_bFirstPersonCamera && g_SoldierServices.m_pfnRayCastWorld(eye, camera, &hit))
        camera = hit;
    const float water = static_cast<float>(g_EntityWorldServices.m_pfnGetWaterHeight());
    // Example with water at 1530: a camera at 1530.2 moves to 1530.5, one at 1529.8 to 1529.5.
    if (std::fabs(camera.y - water) < kWaterClearance)
        camera.y = camera.y < water ? water - kWaterClearance : water + kWaterClearance;
    g_PlayerView.m_vCameraPosition = camera;

    const D3DXVECTOR3 target = camera + look;
    const float across = sqrtf((target.x - camera.x) * (target.x - camera.x) + (target.z - camera.z) * (target.z - camera.z));
    // Example: a horizontal look gives atan2(1, 0) = 90, so pitch 0; an orbit pitch of p radians
    // gives -p in degrees.
    const float viewPitch = Degrees(atan2f(across, camera.y - target.y)) - 90.0f;
    const float viewYaw = Degrees(atan2f(target.z - camera.z, target.x - camera.x)) - 90.0f;
    g_Engine.m_vViewAngles = D3DXVECTOR3(viewPitch, viewYaw, 0.0f);
    // The engine takes the camera position negated.
    g_Engine.m_vViewPosition = -camera;
    g_Engine.m_fViewGroundHeight = 1523.5f;
    SetupViewFrustum(viewYaw + 90.0f);
    g_Engine.UpdateViewMatrices();
    SetupViewFrustum(viewYaw + 90.0f);
}
