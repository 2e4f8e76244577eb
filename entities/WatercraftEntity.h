// entities/WatercraftEntity.h
//
// CWatercraftEntity is the class of physics type 7: boats that float on the
// water plane, driven by the player's boat keys (actions 36 to 39) or along
// their path, and sink when destroyed. A boat has no physics vehicle: the
// class steers and moves it itself and, unless it keeps a rigid body, puts
// it on the water surface every update (PlaceOnGround with the water flag,
// so it sits on the water where that is higher than the ground). It is not
// placed on the ground when it is made.
//
// Each update: a dead boat sinks 2.5 units a second and tips a degree a
// second about its x axis, and does nothing else; a boat the player drives
// is only put on the water; any other fights (entities/WatercraftCombat.h)
// and follows its path (entities/CraftMotion.h), aiming at the second point
// at the earliest, speeding up by 0.12 a second to at most 1.25 and turning
// at 64 degrees a second. m_Throttle is its speed, m_Speed the
// rudder angle, m_AuxAngle the propeller and m_AnimSpeed the aim pitch,
// which starts 10 degrees down. Its use action only runs a 1400 ms timer:
// the boat fires nothing.
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"
#include "entities/CraftControls.h"

#include <cstdint>

const float  kWatercraftStartAimPitch = 0.174533f;   // 10 degrees, in radians
const float  kWatercraftSinkRate      = 2.5f;        // units a second
const float  kWatercraftTipRate       = 1.0f;        // degrees a second
const double kWatercraftUseMs         = 1400.0;
const float  kWatercraftMaxAimPitch   = 0.9599311f;
const float  kWatercraftRudder        = 0.6981317f;

class CWatercraftEntity : public CBaseEntity
{
public:
    CWatercraftEntity();

    void    PrintStateToConsole() override;
    void    Update(int32_t a, int32_t b) override;
    void    RenderHUD(uint8_t show) override;
    void    ProcessInput() override;
    void    UseItem(int32_t sendToServer, int32_t reserved, CServer* server, int32_t aiShot, float startX,
                    float startY, float startZ, float dirX, float dirY, float dirZ) override;
    int32_t GetPhysicsType() override;
    void    GetJointRotation(D3DXQUATERNION* out, int32_t joint) override;

    // One frame of the boat keys over dt seconds: rudder, heading, speed and
    // (without a rigid body) the move, or the bounce off shallow water.
    void    ApplyBoatKeys(const BoatKeys& keys, float dt);
    // Changes the aim pitch by the mouse's vertical movement, within 0..0.96.
    void    AimBy(float mouseY);

private:
    void  Fight(float dt);
    float AimHeight();
};
