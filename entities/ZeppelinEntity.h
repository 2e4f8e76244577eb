// entities/ZeppelinEntity.h
//
// CZeppelinEntity is the class of physics type 9: an airship that cruises
// at a fixed height above ground level (m_CruiseHeight, 500 and kept within
// 0..500), flown by the boat keys or along its path (aiming at every fourth
// path point), turning its hull towards enemies. It fires nothing. No
// physics name of the description files maps to 9. It is not placed on the
// ground when it is made.
//
// Each update: a dead airship falls 60 units a second and noses over 6
// degrees a second, and does nothing else; one the player flies is only
// held; any other fights (entities/WatercraftCombat.h: it stops when the
// target is another airship and creeps at 0.01 otherwise) and flies its
// path (entities/CraftMotion.h), speeding up by 0.115 a second to at most 1.8 and turning at 24
// degrees a second. UpdateOrientation ends every living update: unless a
// rigid body carries it, the airship is held at 1523.5 + m_CruiseHeight,
// and it is rebuilt upright from m_Heading whatever its speed.
//
// The player's airship does not pass through soldiers and treaded
// vehicles: a move that would overlap one is tried along x alone, then
// along z alone, then not at all (the speed kept); an airship already
// overlapping one is pushed out of it and slowed.
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"
#include "entities/CraftControls.h"

#include <cstdint>

const float kZeppelinMaxCruiseHeight = 500.0f;
const float kZeppelinGroundLevel     = 1523.5f;
const float kZeppelinFallRate        = 60.0f;   // units a second
const float kZeppelinNoseRate        = 6.0f;    // degrees a second
const float kZeppelinRudder          = 0.6108652f;
const float kZeppelinMaxAimPitch     = 0.5235988f;
const float kZeppelinPushRate        = 25.0f;

// The turn rate and acceleration of the player's airship (11 degrees a
// second and 0.65 a second by default).
extern float g_ZeppelinTurnRate;
extern float g_ZeppelinAcceleration;

class CZeppelinEntity : public CBaseEntity
{
public:
    CZeppelinEntity();

    void    PrintStateToConsole() override;
    void    Update(int32_t a, int32_t b) override;
    void    RenderHUD(uint8_t show) override;
    void    ProcessInput() override;
    void    UseItem(int32_t sendToServer, int32_t reserved, CServer* server, int32_t aiShot, float startX,
                    float startY, float startZ, float dirX, float dirY, float dirZ) override;
    int32_t GetPhysicsType() override;
    void    GetJointRotation(D3DXQUATERNION* out, int32_t joint) override;

    // Holds the cruising height (without a rigid body) and rebuilds the
    // orientation upright from the heading.
    void    UpdateOrientation();
    // One frame of the keys over dt seconds: rudder, heading, speed and
    // velocity (the move itself is MoveAvoidingEntities).
    void    ApplyFlightKeys(const BoatKeys& keys, float dt);
    // The player's move by velocity x 100 x dt, sliding along x or z when
    // the full move would overlap a soldier or treaded vehicle.
    void    MoveAvoidingEntities(float dt);

    float m_CruiseHeight;                     // above ground level, 0..500

private:
    void  Fight(float dt);
    bool  Overlaps(const D3DXVECTOR3& move, D3DXVECTOR3* pushDirection);
};
