// entities/SoldierEntity.h
//
// CSoldierEntity is the class of physics type 2: every person in the world,
// the player's soldier, gang members, robbers, police, the vigilante and the
// civilians on the streets. It walks on the character body of the physics
// layer (the shared update carries it by m_vMoveVelocity), carries the
// inventory of the base record, and is drawn as a skinned human whose two
// animation channels (A the upper body, B the rest) its update and its
// input choose.
//
// The class is split by concern over four files:
//   - SoldierEntity.cpp: the per-frame update of a living soldier (seat,
//     reload completion, thrown and spray items, punch landing, facing, the
//     fire and reload animation, footsteps) and of a dead one (dying
//     animation, ragdoll settling, blood), and the area damage of a punch;
//   - SoldierControl.cpp: ProcessInput, the controlled soldier's keys, mouse
//     and pad: movement, crouch, jump, aim and zoom, fire, reload, drop and
//     the camera;
//   - SoldierFiring.cpp: UseItem, Reload and GetWeaponRay, and the checks a
//     server makes of a client's shot;
//   - SoldierNetworkPose.cpp: the checks of a state a server sent.
//
// Intervals that the world speed scales are divided by gv_worldspeed. Every
// index that comes from a record (the current slot, a weapon row, a joint
// of the weapon model) is checked against its table before use.
//
// What the soldier asks of the world (projectiles, headquarters, network
// messages, sounds, the ground) goes through g_SoldierServices
// (entities/SoldierServices.h).
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"

#include <cstdint>

struct WeaponDefinition;

// The animation ids the soldier picks by number (slots of the soldier set).
enum SoldierAnimationId : int32_t
{
    SOLDIER_ANIM_DYING          = 1,
    SOLDIER_ANIM_JOG_EMPTY      = 4,    // channel A of the jog without the weapon's own stance
    SOLDIER_ANIM_CROUCH_WALK    = 5,
    SOLDIER_ANIM_WALK_BACKWARD  = 8,
    SOLDIER_ANIM_STRAFE_LEFT    = 9,
    SOLDIER_ANIM_STRAFE_RIGHT   = 10,
    SOLDIER_ANIM_IDLE_READY     = 18,
    SOLDIER_ANIM_JUMP           = 74,
    SOLDIER_ANIM_SWIM           = 76,
    SOLDIER_ANIM_TREAD_WATER    = 86,
};

// Item types that the soldier treats in its own way.
enum SoldierItemType : int32_t
{
    SOLDIER_ITEM_THROWN   = 0,
    SOLDIER_ITEM_ALT_MODE = 4,   // fire toggles m_bAltWeaponMode
    SOLDIER_ITEM_SCOPE    = 7,   // aiming looks through the scope
    SOLDIER_ITEM_SPRAY    = 8,
    SOLDIER_ITEM_LAUNCHER = 9,
};

// Movement speeds of the controlled soldier (world units a second).
const float kSoldierCrouchSpeed = 21.0f;
const float kSoldierJogSpeed = 55.0f;
const float kSoldierRunSpeed = 84.0f;
const float kSoldierBackwardSpeed = 28.0f;
const float kSoldierStrafeSpeed = 31.0f;

const double kSoldierJumpMs = 2000.0;
const double kPunchLandingMs = 200.0;
const double kDryFireGapMs = 400.0;
const double kSeatFireLockMs = 1250.0;
const float  kPunchRadius = 2.0f;
// A client's shot may start this far from the soldier's own muzzle (or
// hand) before the server puts it back there.
const float  kRemoteShotTolerance = 4.0f;

class CSoldierEntity : public CBaseEntity
{
public:
    CSoldierEntity();

    void    PrintStateToConsole() override;
    void    Update(int32_t a, int32_t b) override;
    void    ProcessInput() override;
    void    RenderHUD(uint8_t pass) override;
    void    UseItem(int32_t sendToServer, int32_t reserved, CServer* server, int32_t aiShot, float startX,
                    float startY, float startZ, float dirX, float dirY, float dirZ) override;
    void    Reload() override;
    void    GetWeaponRay(D3DXVECTOR3* aimOrigin, D3DXVECTOR3* aimDirection, D3DXVECTOR3* barrelOrigin,
                         D3DXVECTOR3* barrelDirection) override;
    int32_t GetPhysicsType() override;
    void    GetJointRotation(D3DXQUATERNION* out, int32_t joint) override;

    // m_vFacing and the rotation rows of m_matOrientation from m_Heading.
    void UpdateFacing();

    // The aim direction: the forward axis with its y from the aim pitch,
    // normalised, z negated.
    D3DXVECTOR3 GetAimDirection();
    // The point of a joint of the displayed weapon model in the world;
    // false when the model or the joint is missing.
    bool GetWeaponJointPoint(int32_t joint, D3DXVECTOR3* out);
    // The row of the current slot (clamped to 0..7) and that slot.
    const WeaponDefinition& CurrentWeapon();
    InventorySlot&          CurrentSlot();

    double      m_SoldierTimeA;
    D3DXVECTOR3 m_vFacing;                    // unit facing in the ground plane
    double      m_SoldierTimeB;
    double      m_BloodParticleTime;          // last burst of blood of the dead soldier
    double      m_BloodDecalTime;             // last blood decal of the dead soldier
    double      m_BreathTime;                 // last breath puff
    bool        m_bJumpAnimating;             // the jump animation plays
    double      m_JumpTime;                   // when the last jump began
    double      m_JumpDuration;               // ms
    float       m_JumpValues[2];
    int32_t     m_JumpCounters[2];
    int32_t     m_JumpAnimation;              // animation played during the jump
    double      m_PunchTime;                  // when the last punch was thrown
    bool        m_bPunchPending;              // a punch was thrown and has not landed yet

    // The input step's own memory (engine ms, or the previous key direction).
    double      m_LastInputStep = 0.0;
    double      m_LastZoomStep = 0.0;
    double      m_LastDropTime = -1000000.0;
    float       m_PrevKeyX = 0.0f;
    float       m_PrevKeyZ = 0.0f;
    double      m_AnimBChangeTime = 0.0;      // when channel B last took another animation
    int32_t     m_LastAnimIdB = -1;

private:
    // The living soldier's update, step by step (SoldierEntity.cpp).
    bool UpdateSeat();
    void UpdateMagazineFlag();
    void CompleteReload(double now);
    void UpdateSlotEffects(double now);
    void UpdateThrownItem(int32_t slot, double now);
    void UpdateBreath(double now);
    void UpdateSpray(int32_t slot, double now);
    void LandPunch(double now);
    void AnimateFireAndReload(double now);
    void UpdateFootsteps(double now);
    void UpdateLiving(double now);
    void UpdateDead(double now);
    void UpdateRagdoll(double now);
    void SpillBlood(double now);

    // The controlled soldier's input (SoldierControl.cpp).
    struct ControlFrame;
    void ReadMovement(ControlFrame& f);
    void ReadThirdPersonMovement(ControlFrame& f);
    void ReadActions(ControlFrame& f, double now);
    void ReadFire(ControlFrame& f, double now);
    void AnimateControlled(ControlFrame& f, double now);
    void ApplyVelocity(ControlFrame& f, double now);
    void Turn(ControlFrame& f);
    void LookAndZoom(ControlFrame& f, double now);
    void PlaceCamera(ControlFrame& f);

    // Firing (SoldierFiring.cpp).
    bool RefusesUse(double now);
    bool DryFire(double now);
    void PlayShotSound(const WeaponDefinition& row);
    void ShotEffects(const WeaponDefinition& row, const D3DXVECTOR3& light);
    bool CheckRemoteShot(D3DXVECTOR3* start, D3DXVECTOR3* direction, bool melee);
};

// The area damage of a landing punch around the point (entities/
// SoldierEntity.cpp): every other living soldier of the shared slots whose
// box meets the sphere of kPunchRadius.
void DamageSoldiersNearPoint(CBaseEntity* attacker, float x, float y, float z, const D3DXVECTOR3& direction);

// Whether the client that controls `senderSlot` may fire for the soldier:
// only for the soldier it controls itself.
bool MayClientUseItem(const CBaseEntity* soldier, int32_t senderSlot);

// Checks a state the server sent for a soldier: animation ids outside the
// soldier set become the idle animation, times outside 0..1 or not finite
// are clamped or zeroed, a heading that is not finite becomes 0, and
// orientation rows that are not finite or not of unit length are rebuilt
// from the heading. True when the state was already sound.
bool SanitizeSoldierNetworkPose(CSoldierEntity* soldier);
