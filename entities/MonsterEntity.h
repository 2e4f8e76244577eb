// entities/MonsterEntity.h
//
// CMonsterEntity is the class of physics type 8: a creature that wanders,
// charges and bites soldiers, runs from vehicles and can be taken over by
// the player. Its model has one long animation whose frame number it keeps
// in m_AnimTimeA (24 frames a second of animation); each behaviour state
// plays its own range of it. A dead monster plays its dying clip, bleeds on
// the ground for a while and is removed by the entity pass 10 seconds
// (world time) after its kill.
//
// Behaviour, one step a frame while alive, later steps overriding earlier
// ones:
//   - revenge: a living soldier that hit it within 5 s becomes its target;
//   - wander: every 5..11 s, or on reaching its goal, it picks idle, walk
//     or run and a new goal up to 100 units away in x and z;
//   - target: within 5 units it attacks (and bites while the clip is at
//     frames 208..210: 100 damage on every frame of that window, so a
//     bite spanning three game frames deals it three times); farther away
//     it charges; a dead target is dropped;
//   - vehicles: every 250 ms the last treaded or wheeled vehicle within 100
//     units becomes its threat, and it charges to a point 1000 units
//     straight away from it;
//   - it turns towards its goal in proportion to how far off it is and
//     walks at the speed of its state.
// m_FleeUntil holds the time of the last vehicle scan and m_pThreat the
// vehicle it runs from. Only the monster type 7 has the frame ranges and
// speeds below; any other loops its whole animation and does not walk.
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"

#include <cstdint>

// Behaviour states (m_MonsterState).
enum MonsterState : int32_t
{
    MONSTER_STATE_IDLE   = 0,
    MONSTER_STATE_WALK   = 1,
    MONSTER_STATE_RUN    = 2,
    MONSTER_STATE_CHARGE = 3,
    MONSTER_STATE_ATTACK = 4,
};

// The monster type whose model carries the behaviour clips.
const int16_t kMonsterTypeWithClips = 7;

// One state's clip: frames, play rate and walking speed (units a second).
struct MonsterClip
{
    float firstFrame;
    float lastFrame;
    float rate;
    float speed;
};

const float  kMonsterFramesPerSecond = 24.0f;
const float  kMonsterBiteFirstFrame  = 208.0f;
const float  kMonsterBiteLastFrame   = 210.0f;
const int32_t kMonsterBiteDamage     = 100;
const float  kMonsterBiteReach       = 5.0f;
const float  kMonsterBitePush        = 800.0f;
const float  kMonsterGoalReach       = 3.0f;
const float  kMonsterWanderRange     = 100.0f;
const double kMonsterRevengeMs       = 5000.0;
const double kMonsterVehicleScanMs   = 250.0;
const float  kMonsterVehicleRange    = 100.0f;
const float  kMonsterFleeDistance    = 1000.0f;
const float  kMonsterDyingFirstFrame = 332.0f;
const float  kMonsterDyingLastFrame  = 353.0f;
const float  kMonsterDyingRate       = 0.7f;
const double kMonsterBleedMs         = 6000.0;
const double kMonsterBloodDecalMs    = 3000.0;
const int32_t kMonsterBloodDecal     = 5;
const double kMonsterRespawnMs       = 15000.0;

// The clip of a state for a monster type; the whole animation (1 to
// totalFrames) at rate 1, standing, for any type but 7.
MonsterClip GetMonsterClip(int16_t type, int32_t state, float totalFrames);

class CMonsterEntity : public CBaseEntity
{
public:
    CMonsterEntity();

    void    PrintStateToConsole() override;
    void    Update(int32_t a, int32_t b) override;
    void    RenderHUD(uint8_t show) override;
    void    ProcessInput() override;
    int32_t GetPhysicsType() override;

    double      m_MonsterTime;
    double      m_BloodDecalTime;             // last blood decal of the dead monster
    int32_t     m_MonsterState;               // MonsterState
    double      m_WanderInterval;             // ms until the next wander decision: 5000..10999
    double      m_WanderTime;                 // last wander decision
    double      m_MonsterTime2;
    D3DXVECTOR3 m_vGoal;                      // point the monster walks to

private:
    void  UpdateDead(double now);
    void  Animate(const MonsterClip& clip);
    void  TakeRevenge(double now);
    void  Wander(double now);
    void  FollowTarget(double now);
    void  FleeVehicles(double now);
    void  Steer(float dt);
    MonsterClip CurrentClip();
    D3DXVECTOR3 ForwardAxis() const;
};
