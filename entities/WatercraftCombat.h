// entities/WatercraftCombat.h
//
// What the self-moving craft share: their behaviour states, and the combat
// of the boats and the airship, which have no turret and turn their whole
// hull instead. Combat runs only where the AI aggression is at least 1, the
// running map's gameplay type is 1 and the craft has a team. The target
// search is the vehicles' (one search when the craft has no target, else
// every 3500 ms, and only while fewer than 100 searches were made this
// frame): the nearest live entity of another team, not a prop, within 1200
// units becomes the locked target. Within 600 + 100 x m_RandomFactor units
// the craft turns a quarter of its orientation about the up axis and steers
// by that side axis, at 30 degrees a second, so that it comes to lie with
// its side to the target; meanwhile it aims (the aim pitch by the class's
// own numbers), and once it lies so (the side value under 0.05 in size) it
// uses its weapon. What the speed does while engaging is the class's.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

class CBaseEntity;

// Behaviour states (m_State) of the helicopter, the boats and the airship.
enum CraftState : int32_t
{
    CRAFT_STATE_IDLE     = 0,
    CRAFT_STATE_PATH     = 2,   // following its path
    CRAFT_STATE_ORDERED  = 3,   // as set by orders, followed like a path
    CRAFT_STATE_ENGAGING = 4,
};

const double kCraftTargetSearchMs = 3500.0;
const float  kCraftSearchRange    = 1200.0f;
const float  kCraftEngageRange    = 600.0f;    // plus 100 x m_RandomFactor
const float  kCraftHullTurnRate   = 30.0f;     // degrees a second
const float  kCraftBroadsideBand  = 0.05f;

// True where the craft may fight at all.
bool CraftMayFight(const CBaseEntity& craft);

// Searches when due; the craft's target afterwards (null when none).
CBaseEntity* UpdateCraftTarget(CBaseEntity& craft);

// True when the target is alive and within the craft's engage range.
bool IsCraftTargetInRange(CBaseEntity& craft, CBaseEntity* target);

// How a craft aims at its target: from its position raised by aimRaise,
// the aim pitch (m_AnimSpeed) is pitchScale x the vertical part of the unit
// vector to the target plus (distance from the position / 600) x
// pitchPerRange.
struct CraftAim
{
    float aimRaise;
    float pitchScale;
    float pitchPerRange;
};

// One frame of combat: the search when due, and with a live target in
// range the broadside turn, the engaging state, the aim pitch, and the
// craft's own UseItem once its side faces the target. The engaged target,
// or null (the caller then leaves its speed alone).
CBaseEntity* EngageCraftTarget(CBaseEntity& craft, const CraftAim& aim, float dt);

// Turns the hull over dt seconds so that its side faces the target; the
// side value of the quarter-turned orientation.
float TurnCraftBroadside(CBaseEntity& craft, CBaseEntity* target, float dt);
