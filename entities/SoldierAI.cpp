// The computer control of soldiers (entities/SoldierAI.h): one step per
// frame, in order: reset, Bank Heist goals, reload, street route, danger,
// police demands, goals, combat, stuck paths, walking.
#include "entities/SoldierAI.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GeometryHelpers.h"
#include "entities/EntityTable.h"
#include "entities/SoldierAISteps.h"
#include "entities/SoldierEntity.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/GameplayEvents.h"
#include "world/WeaponDefinition.h"

#include <algorithm>
#include <cmath>

namespace ai
{
    // Distance in the x-z plane only; height is ignored.
    float GroundDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        const float dx = a.x - b.x;
        const float dz = a.z - b.z;
        return std::sqrt(dx * dx + dz * dz);
    }

    float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        const D3DXVECTOR3 d = a - b;
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }

    D3DXVECTOR3 Unit(const D3DXVECTOR3& v)
    {
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // A zero vector stays zero instead of being divided by its zero length.
        return length > 0.0f ? v / length : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }

    double WorldSpeed()
    {
        // A world speed of 0 or below counts as 1, so the divisions by it and the turn rate stay
        // finite and nonzero.
        return gv_worldspeed > 0.0f ? gv_worldspeed : 1.0;
    }

    bool IsLive(CBaseEntity* e)
    {
        return e != nullptr && e->m_State != kStateDead;
    }

    bool IsEmptyHand(CBaseEntity* e)
    {
        return e->m_Inventory[e->GetCurrentInventorySlot()].m_Weapon == WEAPON_NONE;
    }

    // The attacker that the slot names, when it still holds an entity.
    CBaseEntity* EntityAt(int32_t slot)
    {
        // Out-of-range slots such as -1 give null without indexing the table.
        return slot >= 0 && slot < kMaxEntities ? g_pEntities[slot] : nullptr;
    }

    float RandomOffset(int range)
    {
        // RandomOffset(3) takes rand modulo 7 and subtracts 3, giving a whole value from -3 to 3.
        return static_cast<float>(sys::rand() % (2 * range + 1) - range);
    }

    // The heading turns towards the point by the side component of the
    // direction; true when the soldier counts as aimed.
    bool TurnTowards(CSoldierEntity* s, const D3DXVECTOR3& point, float dt)
    {
        D3DXVECTOR3 to = point - s->m_vPosition;
        to.y = 0.0f;
        to = Unit(to);
        to.z = -to.z;
        const D3DXVECTOR3 right = Unit(D3DXVECTOR3(s->m_matOrientation(0, 0), s->m_matOrientation(0, 1),
                                                   s->m_matOrientation(0, 2)));
        // The side value is the dot product of the soldier's right axis (orientation row 0) and
        // the flattened unit direction to the point. Its sign picks the turn direction and its
        // size scales the turn.
        const float side = right.x * to.x + right.y * to.y + right.z * to.z;
        const double ws = WorldSpeed();
        // The turn grows with the square of the world speed: with dt 0.05 s, side 0.5 and world
        // speed 2, it is 0.1 of the per-second rotation limit.
        const float turn = static_cast<float>(dt * std::fabs(side) * gv_max_character_rotation_per_second * ws * ws);
        float heading = s->m_Heading;
        if (side > 0.0f)
            heading -= turn;
        else if (side < 0.0f)
            heading += turn;
        s->SetHeading(heading);
        return std::fabs(side) < kAIAimedSide;
    }
}

bool IsPoliceType(int32_t type)
{
    return type >= AI_TYPE_POLICE_FIRST && type <= AI_TYPE_POLICE_LAST;
}

namespace
{
    using namespace ai;

    void Reset(AIFrame& f)
    {
        CSoldierEntity* s = f.s;
        const double since = f.now - s->m_LastInputTime;
        // Gaps longer than kAIMaxStepMs are cut to it and negative gaps to 0, so a soldier not
        // updated for a while does not jump in one step.
        f.dt = static_cast<float>(std::clamp(since, 0.0, kAIMaxStepMs) / 1000.0);
        s->m_LastInputTime = f.now;
        // Every frame starts from the first inventory slot, standing, idle and still. The later
        // steps change only what they need, and whatever they leave untouched stays at these
        // values.
        s->m_CurrentSlot = 0;
        f.row = &GetWeaponDefinition(s->m_Inventory[0].m_Weapon);
        s->m_AnimIdA = s->m_AnimIdB = f.row->m_AnimStand;
        s->m_AnimTimeA = s->m_AnimTimeB = static_cast<float>(s->AnimationClockWithin(s->m_AnimIdA));
        s->m_State = AI_STATE_IDLE;
        s->m_AnimSpeed = 0.0f;
        s->m_bJumpAnimating = false;
        s->m_bCrouching = false;
        s->m_BlendWeights[0] = s->m_BlendWeights[1] = 0.0f;
        s->m_vMoveVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }

    CBaseEntity* FindFirstOfType(int32_t type)
    {
        for (int32_t slot = 0; slot < kMaxEntities; ++slot)
            if (g_pEntities[slot] != nullptr && g_pEntities[slot]->m_Type == type)
                return g_pEntities[slot];
        return nullptr;
    }

    void BankHeistGoals(AIFrame& f)
    {
        CSoldierEntity* s = f.s;
        // Bank Heist goals apply only after kAIBankHeistGoalMs of the round have passed.
        if (g_CurrentGameplayMode != kGameModeBankHeist || f.now - g_RoundStartTime <= kAIBankHeistGoalMs)
            return;
        if (s->m_Team == 0)
        {
            if (CBaseEntity* bank = FindFirstOfType(ENTITY_TYPE_BANK))
                s->m_pLockedTarget = bank;
        }
        else if (s->m_Team == 1 && s->m_pLockedTarget == nullptr)
        {
            // Up to 256 random draws among the networked slots look for another team-0 entity. If
            // all miss, the soldier has no target this frame and tries again on the next.
            for (int draw = 0; draw < 256; ++draw)
            {
                CBaseEntity* e = g_pEntities[sys::rand() % kNetworkedEntities];
                if (e != nullptr && e != s && e->m_Team == 0)
                {
                    s->m_pLockedTarget = e;
                    break;
                }
            }
        }
        // This runs after the bank choice, so outside a dedicated server a team-0 soldier goes for
        // the controlled entity rather than the bank.
        if (s->m_Team == 0 && g_pControlledEntity != nullptr && !g_SoldierAIServices.m_pfnIsDedicatedServer())
            s->m_pLockedTarget = g_pControlledEntity;
    }

    void ReloadWhenEmpty(AIFrame& f)
    {
        CSoldierEntity* s = f.s;
        // A reload needs an ammo weapon, an empty first-slot clip and more than kAIReloadGapMs
        // since the last attempt, so an empty soldier tries at most once per gap.
        if (!f.row->m_UsesAmmo || s->m_Inventory[0].m_Clip > 0 || f.now - s->m_ReloadTimers[0] <= kAIReloadGapMs)
            return;
        s->m_ReloadTimers[0] = f.now;
        s->Reload();
    }

    void PoliceDemands(AIFrame& f)
    {
        CSoldierEntity* s = f.s;
        // The check spans types from the first police type to AI_TYPE_SHOUTING_LAST, and only
        // soldiers with a target take part.
        if (s->m_Type < AI_TYPE_POLICE_FIRST || s->m_Type > AI_TYPE_SHOUTING_LAST || s->m_pTarget == nullptr)
            return;
        if (s->m_CameraDistance < kAIFreezeCameraDistance)
        {
            s->SetSpeechText("Freeze!");
            g_SoldierAIServices.m_pfnPlayPoliceDemand(s->m_vPosition);
        }
        // A target farther than kAIPoliceDropDistance, measured in three dimensions, is dropped.
        if (Distance(s->m_pTarget->m_vPosition, s->m_vPosition) > kAIPoliceDropDistance)
            s->m_pTarget = nullptr;
    }

    void StuckPath(AIFrame& f)
    {
        CSoldierEntity* s = f.s;
        // The stuck limit shrinks as world speed rises: at speed 2 a path is abandoned once half
        // of kAIStuckPathMs has passed since m_PathTimers[1].
        if (s->m_pPath == nullptr || f.now - s->m_PathTimers[1] <= kAIStuckPathMs / WorldSpeed())
            return;
        s->SetHeading(static_cast<float>(sys::rand() % 360));
        s->FreePath();
    }
}

void RunSoldierAI(CBaseEntity* entity)
{
    // A null or non-soldier entity is logged, with id -1 for null, and skipped.
    CSoldierEntity* soldier = dynamic_cast<CSoldierEntity*>(entity);
    if (soldier == nullptr)
    {
        g_Console.Printf("RunSoldierAI::[Entity %d is no soldier]", entity != nullptr ? entity->m_ID : -1);
        return;
    }
    AIFrame f;
    f.s = soldier;
    f.now = GetTimerTime();
    Reset(f);
    BankHeistGoals(f);
    ReloadWhenEmpty(f);
    // The soldier counts as mobile only once more than kAIPlayerControlMs have passed since its
    // last use.
    f.mobile = f.now - soldier->m_LastUseTime > kAIPlayerControlMs;
    // A player follower locks onto the controlled entity each frame and skips the street route and
    // danger steps.
    if (soldier->m_Type == AI_TYPE_PLAYER_FOLLOWER)
        soldier->m_pLockedTarget = g_pControlledEntity;
    else
    {
        WalkStreetRoute(f);
        WatchForDanger(f);
    }
    PoliceDemands(f);
    ChooseGoal(f);
    // Any path forces the running state, overriding what the goal step chose.
    if (soldier->m_pPath != nullptr)
        soldier->m_State = AI_STATE_RUNNING;
    // Soldiers on team 255 never fight.
    if (soldier->m_Team != 255)
        Fight(f);
    StuckPath(f);
    Walk(f);
}
