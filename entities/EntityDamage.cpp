/*
 * Applies damage to entities, kills them, respawns them, pushes their physics objects and builds
 * the death-screen texts. ApplyDamage scales a hit by body part, lowers health (except for the
 * offline player in god mode), records the hit and tells the server services. At zero health it
 * calls KillEntity. KillEntity marks the entity dead, reports crimes, counts kills and deaths,
 * takes a soldier out of its body and seat, and drops its weapon. Unless the kill is silent, it
 * then credits the player, shows messages, charges the team and plays the scream and ragdoll.
 * RespawnEntity undoes this state, and the death screen reads the kill time, spawn time and damage
 * history it leaves behind.
 */
#include "engine/Console.h"
#include "entities/EntityDamage.h"

#include "engine/CallJournal.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/ServerLog.h"
#include "engine/TextHelpers.h"
#include "engine/FloatToInt.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCombatServices.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/EntityInventory.h"
#include "entities/EntityServerServices.h"
#include "entities/EntityTable.h"
#include "models/CharacterAnimationSet.h"
#include "models/D3DSkinnedMesh.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/SavedWorldState.h"
#include "world/WeaponDefinition.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    // The distance recorded for a hit whose attacker slot holds no entity.
    const float  kNoAttackerDistance = 9999.0f;
    // The height given to a soldier that died while seated.
    const float  kGroundLevel = 1523.5f;
    // Units per spawn-square cell; a square's side in units is its cell count times this.
    const float  kCellSize = 25.012207f;
    // Milliseconds the player's "Killed by" HUD message and the kill popup stay up.
    const double kKillMessageMs = 5000.0;
    const double kKillPopupMs = 2500.0;
    // Most a team's score can lose for one death, whatever the victim's default health.
    const int32_t kMaxTeamScoreLoss = 250;
    // Scream, ragdoll and respawn-cue distances are camera distances (m_CameraDistance).
    const float  kScreamDistance = 150.0f;
    const float  kRagdollDistance = 350.0f;
    const float  kRagdollUnseenDistance = 100.0f;
    const float  kRagdollMinFrameRate = 20.0f;
    const float  kRespawnCueDistance = 400.0f;
    const size_t kSummaryLimit = 2047;

    // True on a connected client; the damage and kill paths then skip local health changes, weapon
    // and cash drops, and team score losses.
    bool IsConnected()
    {
        return g_EntityWorldServices.m_pfnIsConnected();
    }

    // The entity in a slot given by a caller: null outside 0..1023 or empty.
    CBaseEntity* EntityInSlot(int32_t slot)
    {
        if (slot < 0 || slot >= kMaxEntities)
            return nullptr;
        return g_pEntities[slot];
    }

    // |damage| without the one value whose negation does not fit.
    int32_t Magnitude(int32_t damage)
    {
        return damage == INT_MIN ? INT_MAX : abs(damage);
    }

    // God mode covers only the controlled entity, only offline, and only while the console
    // variable equals kGodModeValue.
    bool IsGodModeFor(CBaseEntity* entity)
    {
        return entity == g_pControlledEntity && CheckedFloatToInt(gv_god_mode) == kGodModeValue && !IsConnected();
    }

    // "%d Damage Taken[ to <part>][ from <attacker>[ using <weapon>]]", cut at
    // the record's width.
    void AppendDamageRecord(CBaseEntity* e, int32_t amount, int32_t location, float distance, CBaseEntity* source)
    {
        // Once the history is full, further hits still change health but add no record.
        if (static_cast<int>(e->m_DamageHistory.size()) >= kMaxDamageRecords)
            return;
        DamageRecord record{};
        record.m_Time = GetTimerTime();
        record.m_Damage = amount;
        record.m_HitLocation = location;
        record.m_Distance = distance;
        std::string text = std::to_string(amount) + " Damage Taken";
        // A body part is named only for a human victim, and a weapon only for a human attacker.
        if (e->GetPhysicsType() == kPhysicsHuman)
            text += std::string(" to ") + GetBodyPartName(location);
        if (source != nullptr)
        {
            text += std::string(" from ") + GetTextNameFromEntityEnum(source->m_Type);
            if (source->GetPhysicsType() == kPhysicsHuman)
                text += std::string(" using ") + GetTextNameFromEntityEnum(source->getDisplayableCurrentWeapon());
        }
        snprintf(record.m_Text, sizeof(record.m_Text), "%s", text.c_str());
        e->m_DamageHistory.push_back(record);
    }

    // Civilians call the police (level 0, chatter 0) on half the kills; police victims always call
    // level 1 with chatter 3; a cash-carrying gangster drops 100 to 2099 cash, six units above its
    // position, offline only.
    void ReportCrime(CBaseEntity* victim, int32_t attacker)
    {
        const int32_t type = victim->m_Type;
        if (type >= VICTIM_CIVILIAN_FIRST && type <= VICTIM_CIVILIAN_LAST)
        {
            if (sys::rand() % 2 == 0)
            {
                g_EntityCombatServices.m_pfnDispatchPolice(0, victim->m_vPosition, attacker);
                g_EntityCombatServices.m_pfnPlayPoliceChatter(0);
            }
        }
        else if (type >= VICTIM_POLICE_FIRST && type <= VICTIM_POLICE_LAST)
        {
            g_EntityCombatServices.m_pfnDispatchPolice(1, victim->m_vPosition, attacker);
            g_EntityCombatServices.m_pfnPlayPoliceChatter(3);
        }
        else if (type == VICTIM_GANGSTER_WITH_CASH && !IsConnected())
        {
            // A client's server drops the cash into the shared slots and
            // tells the client; a drop here would be a second, local one.
            const D3DXVECTOR3& p = victim->m_vPosition;
            DropCash(p.x, p.y + 6.0f, p.z, 100 + sys::rand() % 2000);
        }
    }

    // A soldier leaves its character body and its seat; true when it sat.
    bool LeaveBodyAndSeat(CBaseEntity* e)
    {
        // The character body goes for every dying soldier, seated or not.
        e->RemoveCharacterBody();
        if (!e->IsInVehicle())
            return false;
        g_EntityWorldServices.m_pfnExitVehicle(e->m_ID);
        // After leaving the seat, the height is forced to ground level whatever the vehicle's
        // height was.
        e->m_vPosition.y = kGroundLevel;
        g_Console.Printf("Died inside vehicle, zeroing height!");
        WriteGameServerLogQuiet("Died inside vehicle, zeroing height!");
        return true;
    }

    // A soldier other than the player drops its held weapon at its hand;
    // every victim's slot 0 ends empty. On a client the server makes the
    // pick-up in its shared slots and sends it, so nothing is dropped here.
    void DropHeldWeapon(CBaseEntity* e)
    {
        if (e->GetPhysicsType() == kPhysicsHuman && e != g_pControlledEntity && !IsConnected())
        {
            // The weapon held in the current slot is dropped, but the clear below always empties
            // slot 0.
            const int32_t weapon = e->m_Inventory[e->GetCurrentInventorySlot()].m_Weapon;
            if (weapon != kWeaponNone)
            {
                D3DXVECTOR3 hand;
                e->GetBoneWorldPosition(&hand, kHandBone);
                SpawnEntity(-1, GetWeaponDefinition(weapon).m_PickupModel, hand.x, hand.y, hand.z, true);
            }
        }
        // Runs for every victim, including the player and clients, and even when the held weapon
        // sits in another slot.
        e->m_Inventory[0].m_Weapon = kWeaponNone;
    }

    // True when the player killed directly, or through a treaded vehicle whose seat occupant is
    // the player.
    bool KilledByPlayer(CBaseEntity* killer)
    {
        if (g_pControlledEntity == nullptr || killer == nullptr)
            return false;
        if (killer == g_pControlledEntity)
            return true;
        return killer->GetPhysicsType() == kPhysicsTreaded &&
               g_EntityCombatServices.m_pfnFindSeatOccupant(killer->m_ID) == g_pControlledEntity->m_ID;
    }

    void CreditPlayer(CBaseEntity* victim)
    {
        // The award is a twentieth of default health, at least 1, and five times that for an
        // enemy; team 255 counts as no team. Example: default health 100 gives 5, or 25 for an
        // enemy; default health 10 gives 0, raised to 1, or 5 for an enemy.
        int32_t award = std::max(victim->GetDefaultHealth() / 20, 1);
        if (victim->m_Team != g_pControlledEntity->m_Team && victim->m_Team != 255)
            award *= 5;
        g_EntityCombatServices.m_pfnAddOfflineXP(award);
        char text[256];
        snprintf(text, sizeof(text), "You killed a CPU controlled %s", GetTextNameFromEntityEnum(victim->m_Type));
        g_EntityCombatServices.m_pfnShowPopupMessage(text, award, kKillPopupMs, 0);
    }

    // Remembers who killed the player. A found killer stores its slot. A non-negative attacker
    // with no entity, including one past the table, stores kKillerEmptySlot. A negative attacker
    // stores kKillerNone.
    void TellPlayerKiller(int32_t attacker, CBaseEntity* killer)
    {
        char text[256];
        if (killer != nullptr)
        {
            g_PlayerKillerSlot = attacker;
            snprintf(text, sizeof(text), "Killed by CPU controlled %s", GetTextNameFromEntityEnum(killer->m_Type));
        }
        else if (attacker >= 0)
        {
            g_PlayerKillerSlot = kKillerEmptySlot;
            snprintf(text, sizeof(text), "Killed by CPU");
        }
        else
        {
            g_PlayerKillerSlot = kKillerNone;
            snprintf(text, sizeof(text), "Killed by ????");
        }
        g_EntityCombatServices.m_pfnShowHUDMessage(text, kKillMessageMs, 1.0f, HUD_MESSAGE_KILLED);
    }

    void CountTeamLoss(CBaseEntity* victim)
    {
        const uint8_t team = victim->m_Team;
        // Only teams 0 and 1 lose score, only offline, and not in spawn scenario 2. Example:
        // default health 400 costs min(400, 250) = 250 points.
        if (IsConnected() || team > 1 || CheckedFloatToInt(gv_spawn_scenario) == 2)
            return;
        g_TeamScores[team] -= std::min(victim->GetDefaultHealth(), kMaxTeamScoreLoss);
        ++g_TeamLossCounts[team];
    }

    void ScreamAndFall(CBaseEntity* e, bool wasSeated, uint8_t location, float a, float b, bool hard,
                       const D3DXVECTOR3& direction)
    {
        const bool player = e == g_pControlledEntity;
        // The player always screams; others scream only when near and under the frame's dying-cue
        // budget. The counter rises for every death, so the player's scream also uses up budget.
        if ((e->m_CameraDistance <= kScreamDistance && g_EntityFrameBudgets.m_DyingCues < kMaxDyingCues) || player)
            g_EntityCombatServices.m_pfnPlay3DCue("HumanDeathScream", e->m_vPosition);
        ++g_EntityFrameBudgets.m_DyingCues;
        const bool seen = e->m_bInView || e->m_CameraDistance < kRagdollUnseenDistance;
        // A ragdoll is made only once, near the camera, for a soldier that was not seated, is in
        // view or very close, and while the frame rate is above 20.
        if (e->m_Ragdoll != -1 || e->m_CameraDistance >= kRagdollDistance || wasSeated || !seen ||
            g_EntityCombatServices.m_pfnGetFrameRate() <= kRagdollMinFrameRate)
            return;
        // A hard hit marks the body wrecked before the ragdoll is spawned.
        if (hard)
            e->m_bWrecked = true;
        e->m_Ragdoll = g_EntityCombatServices.m_pfnSpawnRagdoll(e, location, a, b, hard, direction);
    }
}

// Only soldiers are scaled: pelvis through chest 2 doubles, head quadruples. The product is taken
// in 64 bits and clamped to INT_MIN+1..INT_MAX. Example: 30 to the head gives 120; 600000000 to
// the head gives 2400000000, clamped to INT_MAX.
int32_t ScaleDamageForLocation(int32_t damage, int32_t hitLocation, bool soldier)
{
    if (!soldier)
        return damage;
    const int64_t scaled = static_cast<int64_t>(damage) *
                           (hitLocation >= HIT_PELVIS && hitLocation <= HIT_CHEST_2 ? 2
                            : (hitLocation == HIT_HEAD || hitLocation == HIT_HEAD_2) ? 4 : 1);
    return static_cast<int32_t>(std::clamp<int64_t>(scaled, INT_MIN + 1, INT_MAX));
}

// A seated entity takes no impact damage; the last impact's direction and
// attacker win.
void CBaseEntity::AddImpactDamage(float amount, float dx, float dy, float dz, int32_t attacker)
{
    if (m_Seat != -1)
        return;
    m_ImpactDamage += amount;
    m_vImpactDirection = D3DXVECTOR3(dx, dy, dz);
    m_ImpactAttacker = attacker;
}

// Buildings, props, entities that ignore damage and entities already at zero health take nothing.
// The player's hit cue and hit time are set before the client check, so they run on clients too.
void CBaseEntity::ApplyDamage(int32_t damage, int32_t attacker, D3DXVECTOR3 hitDirection, uint8_t hitLocation,
                              uint8_t impulse, float strengthC, float strengthD)
{
    const int32_t physics = GetPhysicsType();
    if (physics == kPhysicsBuilding || physics == kPhysicsProp || m_bIgnoreDamage || m_Health <= 0)
        return;
    const bool soldier = physics == kPhysicsHuman;
    const bool headShot = soldier && (hitLocation == HIT_HEAD || hitLocation == HIT_HEAD_2);
    CBaseEntity* source = EntityInSlot(attacker);
    // The cue needs a live attacker that is the controlled entity.
    const bool playerHit = source != nullptr && source->m_State != kStateDead && source == g_pControlledEntity;
    if (playerHit)
    {
        g_EntityCombatServices.m_pfnPlayCue(headShot ? "Headshot" : "TargetHit");
        g_PlayerLastHitTime = GetTimerTime();
    }
    // Damage is taken as a magnitude, so -50 lowers health by 50 just as 50 does.
    const int32_t amount = Magnitude(ScaleDamageForLocation(damage, hitLocation, soldier));
    if (IsConnected())
        return;
    const D3DXVECTOR3 between = source != nullptr ? source->m_vPosition - m_vPosition : D3DXVECTOR3(0, 0, 0);
    const float distance = source != nullptr ? D3DXVec3Length(&between) : kNoAttackerDistance;
    m_LastAttacker = attacker;
    m_LastHitTime = GetTimerTime();
    // Default death impulse factors. Impulse 1 scales them by strengthC, and strengthC of at least
    // 0.75 makes a hard hit. Example: strengthC 1.0 gives f1 = 0.0022 × 1.5 = 0.0033 and f2 =
    // 0.0019 × 1.65 = 0.003135, later multiplied by strengthD.
    float f1 = 0.005f, f2 = 0.025f;
    bool hard = false;
    if (impulse == 1)
    {
        f1 = strengthC * 0.0022f;
        f2 = strengthC * 0.0019f;
        if (strengthC >= 0.75f)
        {
            hard = true;
            f1 *= 1.5f;
            f2 *= 1.65f;
        }
    }
    const bool godMode = IsGodModeFor(this);
    // In god mode, health stays put but the full amount is still recorded.
    if (godMode)
        g_Console.Printf("God mod enabled, %d damage ignored!", amount);
    else
        m_Health = static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(m_Health) - amount, INT_MIN));
    AppendDamageRecord(this, amount, hitLocation, distance, source);
    if (playerHit)
        g_Console.Printf("ApplyDamage::[Entity %d took %d damage from entity %d; %d health left]", m_ID,
                         godMode ? 0 : amount, attacker, std::max(m_Health, 0));
    // The server services hear of each hit, with the attacker's displayable weapon or -1 when
    // there is no attacker.
    g_EntityServerServices.m_pfnEntityDamaged(m_ID, source != nullptr ? source->getDisplayableCurrentWeapon() : -1);
    if (m_Health > 0)
        return;
    // Health is floored at zero before the kill.
    m_Health = 0;
    KillEntity(this, hitDirection, hitLocation, attacker, false, strengthD * f1, strengthD * f2, hard);
}

// Null entities, dead entities and the player in god mode are left alone. A silent kill still does
// the state changes, counts, seat exit, drop and server notice, and skips only what follows its
// return.
void KillEntity(CBaseEntity* e, D3DXVECTOR3 hitDirection, uint8_t hitLocation, int32_t attacker, bool silent,
                float impulseA, float impulseB, bool hardHit)
{
    if (e == nullptr || e->m_State == kStateDead || IsGodModeFor(e))
        return;
    CBaseEntity* killer = EntityInSlot(attacker);
    if (killer != nullptr)
        g_Console.Printf("Killing entity '%s' #'%d' ... killed by '%s' #%d", GetTextNameFromEntityEnum(e->m_Type),
                         e->m_ID, GetTextNameFromEntityEnum(killer->m_Type), attacker);
    else
        g_Console.Printf("Killing entity '%s' #'%d' ... killed by NULL", GetTextNameFromEntityEnum(e->m_Type),
                         e->m_ID);
    // The kill position is saved from the current position before the seat exit can change its
    // height.
    e->m_vKillPosition = e->m_vPosition;
    e->m_Health = 0;
    e->m_State = kStateDead;
    e->m_KillTime = GetTimerTime();
    e->m_bSelected = false;
    e->m_bCrouching = false;
    e->m_pTarget = nullptr;
    e->FreePath();
    const bool soldier = e->GetPhysicsType() == kPhysicsHuman;
    // For soldiers, a silent kill always reports a crime, online or not; otherwise a crime is
    // reported only for an offline kill by the player.
    if (soldier && ((!IsConnected() && killer != nullptr && killer == g_pControlledEntity) || silent))
        ReportCrime(e, attacker);
    // Kill and death counts run before the silent return, so silent kills count too.
    if (killer != nullptr && killer == g_pControlledEntity)
        g_EntityCombatServices.m_pfnCountOfflineKill(e->m_Type);
    if (e == g_pControlledEntity)
        g_EntityCombatServices.m_pfnCountOfflineDeath();
    const bool wasSeated = soldier && LeaveBodyAndSeat(e);
    DropHeldWeapon(e);
    // The server hears of every kill, silent or not, after the weapon drop.
    g_EntityServerServices.m_pfnEntityKilled(e->m_ID, attacker, hitDirection, hitLocation, impulseA, impulseB, hardHit);
    if (silent)
        return;
    if (KilledByPlayer(killer))
        CreditPlayer(e);
    if (e == g_pControlledEntity)
        TellPlayerKiller(attacker, killer);
    CountTeamLoss(e);
    if (soldier)
        ScreamAndFall(e, wasSeated, hitLocation, impulseA, impulseB, hardHit, hitDirection);
}

// ---------------------------------------------------------------------------
// Respawn.

namespace
{
    // Seconds of a character animation, 0 when it is not loaded.
    double AnimationLength(int32_t id)
    {
        // Zero for an id outside the set, a missing mesh or a non-positive frame rate.
        if (id < 0 || id >= kCharacterSetSlots || pCharacterAnimations[0][id] == nullptr)
            return 0.0;
        CD3DSkinnedMesh* animation = pCharacterAnimations[0][id];
        const float fps = animation->GetAnimationFPS();
        return fps > 0.0f ? animation->GetTotalFrames() / fps : 0.0;
    }

    double ClockWithin(double clock, int32_t id)
    {
        const double length = AnimationLength(id);
        // Wraps the clock into one play of the animation. Example: clock 7.5 s with a 2 s
        // animation gives 1.5 s; with no length the clock passes through unchanged.
        return length > 0.0 ? fmod(clock, length) : clock;
    }

    // The point of a respawn without a given height: the team's spawn square
    // when it has one, else anywhere near the centre of the world. A square
    // whose side is not a whole unit is no square: the point itself serves.
    D3DXVECTOR3 ChooseSpawnPoint(CBaseEntity* e)
    {
        // Example: 4 cells make 100.04 units, cut to side 100 and half 50, so each offset falls in
        // -50..49. A side of one million units or more counts as no size.
        if (e->m_Team <= 1 && g_TeamSpawnSquares[e->m_Team].m_vPoint.x != kSpawnPointUnset)
        {
            const TeamSpawnSquare& square = g_TeamSpawnSquares[e->m_Team];
            const double sideUnits = static_cast<double>(square.m_Cells) * kCellSize;
            const int32_t side = sideUnits >= 1.0 && sideUnits < 1.0e6 ? static_cast<int32_t>(sideUnits) : 0;
            e->m_Heading = e->m_SpawnHeading;
            if (side <= 0)
            {
                g_Console.Printf("WARNING! Spawn square of team %d has no size (%f cells); spawning at its point!",
                                 e->m_Team, square.m_Cells);
                return square.m_vPoint;
            }
            const int32_t half = side / 2;
            const float dx = static_cast<float>(sys::rand() % side - half);
            const float dz = static_cast<float>(sys::rand() % side - half);
            return D3DXVECTOR3(square.m_vPoint.x + dx, square.m_vPoint.y, square.m_vPoint.z + dz);
        }
        // The centre fallback gives -128..127 on x and z, height 0 and a random whole-degree
        // heading 0..359. The team path keeps the square's height and the entity's spawn heading.
        const float x = static_cast<float>(sys::rand() % 256 - 128);
        const float z = static_cast<float>(sys::rand() % 256 - 128);
        e->m_Heading = static_cast<float>(sys::rand() % 360);
        return D3DXVECTOR3(x, 0.0f, z);
    }

    void RestartAnimation(CBaseEntity* e)
    {
        // Both animation layers go to the held weapon's standing idle at the same time, with speed
        // zero.
        const int32_t weapon = e->m_Inventory[e->GetCurrentInventorySlot()].m_Weapon;
        const int32_t idle = GetWeaponDefinition(weapon).m_AnimStand;
        e->m_AnimIdA = e->m_AnimIdB = idle;
        e->m_AnimTimeA = static_cast<float>(ClockWithin(e->m_AnimationClock, idle));
        e->m_AnimTimeB = e->m_AnimTimeA;
        e->m_AnimSpeed = 0.0f;
        e->m_PrevAnimA.m_Id = e->m_PrevAnimB.m_Id = idle;
        e->m_ShownAnimIds[0] = e->m_ShownAnimIds[1] = idle;   // no fade out of the death pose
    }

    void ResetLifeState(CBaseEntity* e)
    {
        e->m_State = 0;
        e->m_bOpen = false;
        e->m_bWrecked = false;
        // A fresh animation clock of 0.0 to 9.9 seconds, in tenths.
        e->m_AnimationClock = static_cast<double>(sys::rand() % 100) / 10.0;
        e->m_Throttle = 0.0f;
        e->m_OpenAngle = 0.0f;
        e->m_vMoveVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        e->m_SuitPower = 1.0f;
        e->m_IdleTimers = IdleTimers{};
        e->m_SpawnTime = GetTimerTime();
        e->m_bBurning = false;
        e->m_bFadeWithDistance = false;
    }
}

// A y of exactly -1 asks for a chosen spawn point. The point goes into out when out is not null,
// and out is returned as given.
D3DXVECTOR3* RespawnEntity(D3DXVECTOR3* out, CBaseEntity* e, float x, float y, float z)
{
    if (e == nullptr)
    {
        g_Console.Printf("Error! RespawnEntity() was given no entity!");
        return out;
    }
    if (e == g_pControlledEntity)
        g_EntityCombatServices.m_pfnClearDeathView();
    e->m_bGPUAnimated = false;
    if (e->m_Ragdoll != -1)
        g_EntityCombatServices.m_pfnRemoveRagdoll(e->m_Ragdoll);
    e->m_Ragdoll = -1;
    e->ClearOrder();
    ClearDamageHistory(e);
    D3DXVECTOR3 point(x, y, z);
    if (y == -1.0f)
    {
        point = ChooseSpawnPoint(e);
        // Outside arena levels, both the team square and the centre fallback take kRespawnHeight
        // as their height.
        if (!g_SavedWorldState.IsArenaLevel)
            point.y = kRespawnHeight;
    }
    e->m_pTarget = e->m_pLockedTarget = e->m_pLink5 = nullptr;
    e->UpdateCameraDistance();
    g_EntityWorldServices.m_pfnClearEntityDecals(e->m_ID);
    // Ammunition is refilled for inventory slots 0 through 4.
    for (int slot = 0; slot <= 4; ++slot)
        RefillSlotAmmo(slot, e);
    e->FreePath();
    e->SetPosition(point.x, point.y, point.z);
    e->m_Health = e->GetDefaultHealth();
    RestartAnimation(e);
    ResetLifeState(e);
    if (e->m_CameraDistance < kRespawnCueDistance)
        g_EntityCombatServices.m_pfnPlay3DCue("Respawn_Entity", point);
    if (e == g_pControlledEntity)
    {
        g_OrbitCameraPitch = 0.0f;
        // The orbit yaw follows the heading: degrees to radians, negated, less a quarter turn.
        // Example: heading 0 gives -π/2; heading 90 gives -π.
        g_OrbitCameraYaw = -e->m_Heading * 3.14159265f / 180.0f - 1.5707963267945f;
    }
    g_Console.Printf("Respawned entity #%d (%s) @ (%f %f %f)", e->m_ID, GetTextNameFromEntityEnum(e->m_Type),
                     point.x, point.y, point.z);
    g_EntityServerServices.m_pfnEntityRespawned(e->m_ID, point);
    if (out != nullptr)
        *out = point;
    return out;
}

void ClearDamageHistory(CBaseEntity* entity)
{
    if (entity != nullptr)
        entity->m_DamageHistory.clear();
}

// Pushes whatever carries the entity: its character body, else its
// ragdoll's chest, else its vehicle, else its rigid body.
void ApplyImpulseToEntity(float ix, float iy, float iz, float ax, float ay, float az, CBaseEntity* e)
{
    // A dead entity without a ragdoll takes no push. Only a rigid body takes the angular part, and
    // a ragdoll is pushed at bone 2.
    if (e == nullptr || (e->m_State == kStateDead && e->m_Ragdoll == -1))
        return;
    if (e->m_bUseCharacterBody && e->m_pCharacterBody != nullptr)
        e->m_vPendingImpulse += D3DXVECTOR3(ix, iy, iz);
    else if (e->m_Ragdoll != -1)
        CHavok::ApplyRagdollBoneImpulse(ix, iy, iz, 2, e->m_Ragdoll);
    else if (e->m_bUseVehicle && e->m_pVehicle != nullptr)
        CHavok::ApplyVehicleImpulse(e->m_pVehicle, ix, iy, iz, 0.0f, 0.0f, 0.0f, false);
    else if (e->m_bUseRigidBody && e->m_pRigidBody != nullptr)
    {
        const D3DXVECTOR3& p = e->m_vPosition;
        CHavok::ApplyBodyImpulse(ix, iy, iz, p.x, p.y, p.z, e->m_pRigidBody, false);
        CHavok::ApplyBodyAngularImpulse(e->m_pRigidBody, ax, ay, az);
    }
}

// ---------------------------------------------------------------------------
// The death screen.

std::string GetRespawnCountdownText(CBaseEntity* e, double now, int32_t gameMode)
{
    // Modes other than vigilante and open city show a fixed text with no countdown.
    if (gameMode != kGameModeVigilante && gameMode != kGameModeOpenCity)
        return "You are DEAD!";
    // Elapsed time is capped at the countdown, so the remainder never goes below zero. Example: a
    // 10000 ms countdown and 3500 ms since the kill show 6.5 seconds.
    const double remaining = (kRespawnCountdownMs - std::min(now - e->m_KillTime, kRespawnCountdownMs)) / 1000.0;
    char text[128];
    snprintf(text, sizeof(text), "DEAD! Waiting for respawn...( %0.1f Seconds )", remaining);
    return text;
}

// The record lines stop before the text would reach its 2047-character limit.
std::string GetPerformanceSummaryText(CBaseEntity* e, double now)
{
    // Time alive runs from the spawn time to the kill time, in seconds.
    char head[256];
    snprintf(head, sizeof(head),
             "Performance Summary\n-----------------------------------------------\nTime Alive: %0.1f seconds\n"
             "Damage History (%d)\n",
             (e->m_KillTime - e->m_SpawnTime) / 1000.0, static_cast<int>(e->m_DamageHistory.size()));
    std::string text = head;
    for (const DamageRecord& record : e->m_DamageHistory)
    {
        char line[200];
        // The seconds since each hit are cut to a whole number.
        snprintf(line, sizeof(line), "    %ds Ago - %s\n", static_cast<int>((now - record.m_Time) / 1000.0),
                 record.m_Text);
        // The first line that would reach the limit stops the list, and every later record is
        // dropped even if shorter. The closing 47-dash rule is added after this check.
        if (text.size() + strlen(line) >= kSummaryLimit)
            break;
        text += line;
    }
    return text + std::string(47, '-');
}

void RenderRespawnScreen(CBaseEntity* e, bool box)
{
    // Drawn only for a dead entity while the HUD is shown; both texts are rebuilt on each call
    // from the same current time.
    if (e == nullptr || e->m_State != kStateDead || g_EntityCombatServices.m_pfnIsHUDHidden())
        return;
    const double now = GetTimerTime();
    g_EntityCombatServices.m_pfnDrawDeathScreen(GetRespawnCountdownText(e, now, g_CurrentGameplayMode).c_str(),
                                                GetPerformanceSummaryText(e, now).c_str(), box);
}
