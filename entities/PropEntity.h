// entities/PropEntity.h
//
// CPropEntity is the class of physics type 1: loose objects of the world,
// pick-ups, dropped weapons and magazines, the boxes whose lids open when
// used, and the rocket of a launcher. A prop rides on its rigid body or,
// without one, flies straight along its movement vector. Removal when its
// lifetime runs out (and the explosion of grenades and rockets then) belongs
// to the entity pass (entities/EntityTable.h).
//
// Each update, unless the game is paused:
//   - the lid of a medic kit (type 94) or an ammunition box (type 95) is
//     open for 500 ms after each use (m_PickupTime); the box sounds when the
//     lid opens and when it closes, and m_AnimationClock (the open fraction,
//     kept within 0.0001..0.9999) follows at 1.1 a second of world time;
//   - a prop with a rigid body takes the body's position and is done;
//   - a rocket (type 106) trails smoke every 100 ms of world time, and when
//     it is at or below ground level it stops there with a lifetime of
//     0.001 ms, so that the next entity pass explodes and removes it;
//   - a prop without a body moves by its movement vector, over at most
//     40 ms a frame, scaled by the world speed.
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"

#include <cstdint>

// Prop types with rules of their own.
enum PropType : int32_t
{
    PROP_TYPE_MEDIC_KIT = 94,    // "Door_MedicKit" as the lid moves
    PROP_TYPE_AMMO_BOX  = 95,    // "Door_AmmoBox" as the lid moves
    PROP_TYPE_ROCKET    = 106,   // trails smoke; explodes on reaching the ground
};

const double kPropLidOpenMs        = 500.0;     // the lid stays open after a use
const float  kPropLidRate          = 1.1f;      // open fraction a second
const float  kPropLidMin           = 0.0001f;
const float  kPropLidMax           = 0.9999f;
const double kPropMaxStepMs        = 40.0;
const double kRocketSmokeMs        = 100.0;     // divided by the world speed
const double kRocketSmokeLifeMs    = 1000.0;    // divided by the world speed
const float  kRocketGroundLevel    = 1523.5f;
const double kRocketImpactLifetime = 0.001;     // ms: the next entity pass explodes it
const int32_t kRocketSmokeParticle = 22;

class CPropEntity : public CBaseEntity
{
public:
    CPropEntity();

    void    PrintStateToConsole() override;
    void    Update(int32_t a, int32_t b) override;
    int32_t GetPhysicsType() override;

    bool m_bLidOpen;                          // the lid state seen by the previous update

private:
    void UpdateLid();
    void TrailRocket();
};
