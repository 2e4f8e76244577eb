// entities/SoldierAI.h
//
// The computer control of soldiers. Every soldier that no player controls
// decides here, once per frame, what to do: civilians walk their street
// routes (the pedestrian nodes of city/StreetNodes.h), shout at reckless
// drivers and flee from speeding vehicles and from gunmen; police demand
// surrender and lock onto armed members of team 0; gang members and robbers
// pick targets, turn, shoot in bursts and follow paths; in the flag game
// they fetch the flag and carry it to their own team's base. The soldier's
// update calls RunSoldierAI in an offline game, for a soldier that is not
// the controlled entity, while the round is not over and gv_ai_aggression is
// 0 or more.
//
// The AI keeps no record of its own: it works on the soldier's fields
// (target, goal, threat, path, timers, street node) and its output is the
// heading, the path, the target, the movement velocity and the animation,
// and calls of UseItem and Reload.
//
// gv_ai_aggression grades what soldiers do: at 0 route walkers walk and
// flee; from 1 soldiers also roam and play the flag game; from 2 they scan
// for targets, fight and retaliate.
//
// Budget: the target scan walks the 918 shared slots, so it runs at most
// kMaxAITargetScans times per frame over all soldiers (the entity pass
// resets the count), at most once per soldier every kAIScanMs / world speed,
// and not within kAIBurstRestMs / world speed after a burst.
//
// Paths are asked of the navigation mesh (SetPath, method 0). What the AI
// asks of the world around it (paths, line of sight, lanes, team bases,
// sounds, pop-ups, the police) goes through g_SoldierAIServices, filled by
// the program (program/GameHooksAI.cpp); tests put a table of their own there
// and kGameSoldierAIServices back.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CBaseEntity;

// Soldier types the AI singles out (entity description numbers).
enum SoldierAIType : int32_t
{
    AI_TYPE_POLICE_FIRST    = 160,   // 160 and 161 also shout "Freeze!"
    AI_TYPE_SHOUTING_LAST   = 161,
    AI_TYPE_POLICE_LAST     = 164,
    AI_TYPE_PLAYER_FOLLOWER = 169,   // its goal is always the controlled entity
};

// The animations the AI plays by number.
enum SoldierAIAnimation : int32_t
{
    AI_ANIM_WALK          = 7,
    AI_ANIM_WALK_BACKWARD = 8,
    AI_ANIM_ROBBED        = 95,
};

// The police scanner's report kinds that the AI sends.
enum PoliceReportKind : int32_t
{
    POLICE_REPORT_GUN             = 2,
    POLICE_REPORT_RECKLESS_DRIVER = 3,
};

// The civilian reactions (sound cues of CXAudio::PlayCivilianReaction).
enum CivilianReaction : int32_t
{
    CIVILIAN_REACTION_PANIC    = 0,
    CIVILIAN_REACTION_HEY      = 1,
    CIVILIAN_REACTION_WATCH_IT = 2,
    CIVILIAN_REACTION_WTF      = 3,
};

const double kAIMaxStepMs = 40.0;
const double kAIScanMs = 500.0;               // / world speed
const double kAIBurstRestMs = 3000.0;         // / world speed
const double kAISightTestMs = 250.0;          // / world speed
const double kAIDangerScanMs = 250.0;         // times the threat's factor
const double kAIReloadGapMs = 1200.0;
const double kAIPlayerControlMs = 4000.0;     // a soldier a player left walks again after this
const double kAIGunmanMemoryMs = 8000.0;
const double kAIHitMemoryMs = 1000.0;
const double kAIRetaliateMs = 5000.0;         // times the soldier's random factor
const double kAIStuckPathMs = 6000.0;         // / world speed
const double kAIRobbedMs = 8000.0;
const double kAIBankHeistGoalMs = 60000.0;
const double kAIFlagPopupMs = 1500.0;
const float  kAIEngageRange = 200.0f;         // times the soldier's random factor
const float  kAINearDistance = 10.0f;
const float  kAILinkDistance = 50.0f;
const float  kAIGunmanDistance = 200.0f;
const float  kAIFleeDistance = 400.0f;
const float  kAIPoliceDropDistance = 1400.0f;
const float  kAIFreezeCameraDistance = 150.0f;
const float  kAIStreetNodeReach = 7.0f;
const float  kAIAimedSide = 0.025f;
const float  kAIRunSpeed = 55.0f;
const float  kAIWalkSpeed = 20.0f;
const float  kAIRoamRadius = 250.0f;
const float  kAIGroundHeight = 1523.5f;

struct SoldierAIServices
{
    // Asks the navigation mesh for a path to the goal and installs it; 1
    // done, -1 none.
    int32_t (*m_pfnRequestPath)(CBaseEntity* soldier, const D3DXVECTOR3& goal);
    // True when the first entity that the segment meets is the target.
    bool    (*m_pfnIsSightClear)(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int32_t source, int32_t target);
    bool    (*m_pfnIsOnRoadLane)(float x, float z);
    // The team's base point (x and z used); false when the city has none.
    bool    (*m_pfnGetTeamBase)(int32_t team, D3DXVECTOR3* point);
    bool    (*m_pfnIsIndoorOrArenaLevel)();
    bool    (*m_pfnIsDedicatedServer)();
    void    (*m_pfnPlayCivilianReaction)(int32_t kind, const D3DXVECTOR3& position);
    void    (*m_pfnPlayPoliceDemand)(const D3DXVECTOR3& position);
    void    (*m_pfnShowPopupMessage)(const char* text, int32_t value, double durationMs, int32_t kind);
    void    (*m_pfnDispatchPolice)(int32_t report, const D3DXVECTOR3& position, int32_t attacker);
};

extern SoldierAIServices       g_SoldierAIServices;
extern const SoldierAIServices kGameSoldierAIServices;

// One AI step for the soldier; nothing for an entity that is not a soldier.
void RunSoldierAI(CBaseEntity* soldier);

bool IsPoliceType(int32_t type);
