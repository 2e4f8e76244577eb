// entities/SoldierEntity.h
//
// CSoldierEntity is the class of physics type 2: every person in the world,
// the player's soldier, gang members, robbers, police, the vigilante and the
// civilians on the streets. It walks on a character body, carries the
// inventory of the base record, and is drawn as a skinned human.
//
// Seating, reloading, thrown items, punches, facing, footsteps and the dead
// soldier's ragdoll come with the soldier's own update; until then the
// update is the base entity's.
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"

#include <cstdint>

class CSoldierEntity : public CBaseEntity
{
public:
    CSoldierEntity();

    void    PrintStateToConsole() override;
    void    Update(int32_t a, int32_t b) override;
    int32_t GetPhysicsType() override;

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
};
