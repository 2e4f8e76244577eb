// entities/BuildingEntity.h
//
// CBuildingEntity is the class of physics type 0: the city's buildings and
// what stands fixed in the world with them. Its rigid body is fixed in
// place, and the entity is under automatic control. Most buildings only
// stand; three kinds, chosen by entity type, have behaviour of their own:
//
//   - the gun turret (type 41) belongs to the team that holds it. While it
//     has a team and the AI aggression is not negative it searches for the
//     nearest enemy in its line of fire, sounds the alarm near the camera,
//     turns its head towards the enemy at 90 degrees a second, pitches the
//     barrel, and fires one round per 300 ms (of world time) when aligned.
//     Every 250 ms it tests the line of fire again and lets go of a target
//     that hides behind another entity, dies or leaves its reach. Without a
//     target it sweeps round. Its reach is 800 outdoors and 200 on indoor
//     and arena levels; a new target must be within 95 % of that;
//   - the capture points: the turret within 25 of it, the capture point
//     (type 3) within 100. Once a second every live entity of team 0 in a
//     shared slot (0 to 917) inside the radius moves the capture value one
//     step (0.05) towards +1, every one of team 1 towards -1; the building
//     belongs to team 0 at +1, to team 1 at -1, and to nobody in between.
//     The value is counted in whole steps, so that +1 and -1 are met
//     exactly. A building that the world gave a team and no capture value
//     starts the first step fully held by that team. Capture does not run
//     on indoor and arena levels;
//   - the field generators (types 65 and 66) turn a part continuously.
//
// Doors and hatches (the turret's, the bunkers') open through gameplay
// interactions and swing and shut in the shared update
// (entities/EntityCommonUpdate.h).
//
// Turret pose: the head's yaw is m_AnimValue and the barrel's pitch
// m_AnimSpeed, both radians in the world's frame; the barrel spin is
// m_AuxAngle. The update poses the barrel (joint 2) and muzzle (joint 3)
// matrices of m_BoneMatrices from them, turned about the barrel joint, so
// that its aim and its shots follow its own yaw and pitch on a server and
// headless as well as on screen.
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"

#include <cstdint>

// The building types with behaviour of their own, beside the capture point
// (3) and the gun turret (41) of entities/EntityCommonUpdate.h.
enum BuildingEntityType : int32_t
{
    ENTITY_TYPE_FIELD_GENERATOR_SMALL = 65,   // turns a part continuously
    ENTITY_TYPE_FIELD_GENERATOR_LARGE = 66,   // turns a part continuously
};

// The turret model's barrel and muzzle joints; their kinds are the weapon
// joint kinds of entities/VehicleDefinition.h (barrel 4, muzzle flash 28).
const int32_t kTurretBarrelJoint = 2;
const int32_t kTurretMuzzleJoint = 3;

const float  kTurretReach = 200.0f;            // times the range factor
const float  kTurretSearchShare = 0.95f;       // of the reach, for a new target
const float  kTurretOutdoorRangeFactor = 4.0f;
const double kTurretSearchMs = 500.0;          // divided by the world speed
const double kTurretSightTestMs = 250.0;       // divided by the world speed
const double kTurretShotMs = 300.0;            // divided by the world speed
const double kTurretSpinDownMs = 500.0;        // the barrel spins down after an aimed shot
const float  kTurretAlignedDot = 0.01f;
const float  kCapturePointRadius = 100.0f;
const float  kTurretCaptureRadius = 25.0f;
const double kCaptureStepMs = 1000.0;
const int    kCaptureSteps = 20;               // whole steps from neutral to held

class CBuildingEntity : public CBaseEntity
{
public:
    CBuildingEntity();

    void    PrintStateToConsole() override;
    void    Update(int32_t a, int32_t b) override;
    // One turret round, at most one per 300 ms of world time. Only with a
    // null server argument is the round made, with its shell, flash and
    // sound; otherwise the shot is only timed and its muzzle flash drawn.
    void    UseItem(int32_t sendToServer, int32_t reserved, CServer* server, int32_t aiShot, float startX,
                    float startY, float startZ, float dirX, float dirY, float dirZ) override;
    // The muzzle (bone 3) and the barrel's forward axis (bone 2), for a model
    // whose joint 2 is a barrel and joint 3 a muzzle flash; else nothing.
    void    GetWeaponRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction, D3DXVECTOR3* aimOrigin,
                         D3DXVECTOR3* aimDirection) override;
    int32_t GetPhysicsType() override;

    // The turret's reach factor: 4 outdoors, 1 on indoor and arena levels.
    static float RangeFactor();
    // The point a turret aims at: the position, or a human's bone 4.
    static D3DXVECTOR3 AimPoint(CBaseEntity* target);

    double m_CaptureTime;                     // time of the last capture step

private:
    void   UpdateTurret(int32_t a, float dt);
    void   SearchTarget(float rangeFactor);
    void   TrackTarget(int32_t a, float dt, float rangeFactor);
    void   TestTarget(float rangeFactor);
    void   Sweep(float dt);
    void   UpdateCapture();
    void   PoseTurret();
    bool   InLineOfFire(CBaseEntity* target);
    void   FireRound(bool makeProjectile);
    void   EjectShell();

    // The two soldier timers the turret keeps: its last search and its
    // last aimed shot; and its own timer of the line-of-fire test.
    double& SearchTime() { return m_SoldierTimers[0]; }
    double& AimedShotTime() { return m_SoldierTimers[1]; }
    double& SightTestTime() { return m_ClassTimer; }
};
