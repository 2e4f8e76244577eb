// entities/MonsterEntity.h
//
// CMonsterEntity is the class of physics type 8: a creature that wanders,
// charges and bites soldiers, runs from vehicles and can be taken over by
// the player. Its model has one long animation whose frame number it keeps
// in m_AnimTimeA. A dead monster is removed by the entity pass 10 seconds
// (world time) after its kill.
//
// The behaviour states come with the monster's own update; until then the
// update is the base entity's.
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"

#include <cstdint>

class CMonsterEntity : public CBaseEntity
{
public:
    CMonsterEntity();

    void    PrintStateToConsole() override;
    void    Update(int32_t a, int32_t b) override;
    int32_t GetPhysicsType() override;

    double      m_MonsterTime;
    double      m_BloodDecalTime;             // last blood decal of the dead monster
    int32_t     m_MonsterState;               // 0 idle, 1 walk, 2 run, 3 charge, 4 attack
    double      m_WanderInterval;             // ms until the next wander decision: 5000..10999
    double      m_WanderTime;                 // last wander decision
    double      m_MonsterTime2;
    D3DXVECTOR3 m_vGoal;                      // point the monster walks to
};
