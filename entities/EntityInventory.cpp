/*
 * Keeps each entity's eight weapon slots and its cash. GiveWeapon clears the fire and reload
 * state, takes ammunition from the weapon's defaults or from another entity's slot 0, fills slot
 * 0, and tells the player when the entity is the controlled one. DropWeapon spawns the slot's
 * pick-up, hands it the clip and reserve, and empties the slot. On the firing path,
 * TakeRoundForShot calls CanDischargeCurrentWeapon before it takes any round. The muzzle point
 * uses HeldWeaponMatrix. Every entry point that takes a slot number checks it with CheckSlot
 * first.
 */
#include "engine/Console.h"
#include "entities/EntityInventory.h"

#include "engine/CallJournal.h"
#include "engine/EngineTimer.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCombatServices.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3DXMath.h"
#include "world/ControlModes.h"
#include "world/WeaponDefinition.h"

#include <climits>
#include <cstring>

namespace
{
    const double kPickupMessageMs = 2250.0;
    const double kHelpPopupDelayMs = 1500.0;
    // A given weapon sets only this many leading flag bytes to 1. The rest keep the zeros that
    // ClearFireState wrote, while the empty weapon gets every byte set to 1.
    const int    kFirstFlagBytesOfGivenWeapon = 5;

    void EmptySlot(InventorySlot& slot)
    {
        slot.m_Weapon = kWeaponNone;
        slot.m_Clip = 0;
        slot.m_Reserve = 0;
        // An empty slot has all its flag bytes at 1, which is the state ResetInventory's header
        // promises.
        memset(slot.m_Flags, 1, sizeof(slot.m_Flags));
    }

    bool CheckSlot(int32_t slot, const char* operation)
    {
        if (IsInventorySlot(slot))
            return true;
        // The operation's name goes into the log line, so a refused number from the network or the
        // console shows which call rejected it.
        g_Console.Printf("Error! %s refused inventory slot %d (slots 0 to 7 only)!", operation, slot);
        return false;
    }

    // The loaded mesh of an entity type, the default level first.
    CD3DSkinnedMesh* ModelOfType(int32_t type)
    {
        // The type is checked before indexing pEntityModels. Column 1 is tried first and column 0
        // only when column 1 is null.
        if (type < 0 || type >= kMaxEntityModels)
            return nullptr;
        return pEntityModels[type][1] != nullptr ? pEntityModels[type][1] : pEntityModels[type][0];
    }

    bool HasJoint(CD3DSkinnedMesh* mesh, int32_t joint)
    {
        // A null mesh counts as lacking every joint, so callers take their fallback path instead
        // of indexing m_Joints.
        return mesh != nullptr && joint >= 0 && joint < static_cast<int32_t>(mesh->m_Joints.size());
    }

    // The fire and reload state a new weapon starts from.
    void ClearFireState(CBaseEntity* e)
    {
        e->m_LastShotTime = 0.0;
        e->m_LastActionTime = 0.0;
        e->m_ReloadStartTime = 0.0;
        e->m_ReloadTimers[0] = e->m_ReloadTimers[1] = 0.0;
        e->m_bReloading = false;
        // Only slot 0's flag bytes are zeroed here. GiveWeapon then decides which of them are set
        // to 1 again.
        memset(e->m_Inventory[0].m_Flags, 0, sizeof(e->m_Inventory[0].m_Flags));
    }

    // Slot 0's ammunition: the weapon's defaults without a source, else the
    // source entity's slot 0 when the source slot holds one.
    void ImportAmmo(CBaseEntity* e, int32_t sourceSlot, const WeaponDefinition& weapon)
    {
        InventorySlot& slot = e->m_Inventory[0];
        // A negative source means a fresh weapon: slot 0 gets the row's clip size and maximum
        // reserve.
        if (sourceSlot < 0)
        {
            slot.m_Clip = weapon.m_ClipSize;
            slot.m_Reserve = weapon.m_MaxReserve;
            return;
        }
        // When the source number is out of range or its table entry is empty, slot 0's clip and
        // reserve are left as they were, not zeroed.
        if (sourceSlot < kMaxEntities && g_pEntities[sourceSlot] != nullptr)
        {
            slot.m_Clip = g_pEntities[sourceSlot]->m_Inventory[0].m_Clip;
            slot.m_Reserve = g_pEntities[sourceSlot]->m_Inventory[0].m_Reserve;
        }
    }

    void TellPlayer(int32_t weapon)
    {
        const WeaponDefinition& row = GetWeaponDefinition(weapon);
        // The help popup is queued even for the empty weapon. The cue and the pick-up message come
        // only for a real weapon.
        g_EntityCombatServices.m_pfnQueueHelpPopup(kHelpPopupWeapon, kHelpPopupDelayMs);
        if (weapon != kWeaponNone)
            g_EntityCombatServices.m_pfnPlayCue("SelectWeapon_Gun");
        g_Console.Printf("CBaseEntity::[ User given weapon '%s' ]", row.m_Name);
        if (weapon == kWeaponNone)
            return;
        char text[256];
        snprintf(text, sizeof(text), "Picked up %s", row.m_Name);
        g_EntityCombatServices.m_pfnShowHUDMessage(text, kPickupMessageMs, 1.0f, HUD_MESSAGE_PICKUP);
    }

    // The hand bone's third column, as the weapon points.
    D3DXVECTOR3 HandAimDirection(CBaseEntity* e)
    {
        const D3DXMATRIX& hand = e->m_BoneMatrices[kHandBone];
        D3DXVECTOR3 axis(hand(0, 2), hand(1, 2), hand(2, 2));
        D3DXVec3Normalize(&axis, &axis);
        // Negating one component keeps a unit vector's length, so the second normalise only
        // removes rounding.
        axis.z = -axis.z;
        D3DXVec3Normalize(&axis, &axis);
        return axis;
    }
}

bool IsInventorySlot(int32_t slot)
{
    return slot >= 0 && slot < kInventorySlots;
}

D3DXMATRIX HeldWeaponMatrix(CBaseEntity* e)
{
    const int32_t type = e->GetMeshModelType();
    // This always reads column 0 of the model table, unlike ModelOfType, which prefers column 1.
    CD3DSkinnedMesh* body = type >= 0 && type < kMaxEntityModels ? pEntityModels[type][0] : nullptr;
    if (!HasJoint(body, kHandBone))
        return e->m_BoneMatrices[kHandBone];
    return body->m_Joints[kHandBone].m_AbsoluteBind * e->m_BoneMatrices[kHandBone];
}

void CBaseEntity::GiveWeapon(int32_t sourceSlot, int32_t weapon, bool log)
{
    // Numbers below the empty row are dropped silently, before any state changes.
    if (weapon < kWeaponNone)
        return;
    const WeaponDefinition& row = GetWeaponDefinition(weapon);
    if (log)
        g_Console.Printf("Giving weapon %d (%s) to entity %d, importing ammo from %d.", weapon, row.m_Name, m_ID,
                         sourceSlot);
    ClearFireState(this);
    // The ammunition comes from the requested row's defaults even when the weapon itself is then
    // refused and the slot falls back to empty.
    ImportAmmo(this, sourceSlot, row);
    InventorySlot& slot = m_Inventory[0];
    // Only rows from kFirstGivenWeapon to kLastGivenWeapon can be given. Any other number leaves
    // slot 0 empty, with a log line unless it was the empty row.
    if (weapon >= kFirstGivenWeapon && weapon <= kLastGivenWeapon)
    {
        slot.m_Weapon = weapon;
        memset(slot.m_Flags, 1, kFirstFlagBytesOfGivenWeapon);
    }
    else
    {
        if (weapon != kWeaponNone)
            g_Console.Printf("ERROR: Default CBaseEntity::GiveWeapon case handled...");
        slot.m_Weapon = kWeaponNone;
        memset(slot.m_Flags, 1, sizeof(slot.m_Flags));
    }
    // The announcement uses the slot's final weapon, so a refused request announces the empty
    // weapon.
    if (g_pControlledEntity == this)
        TellPlayer(slot.m_Weapon);
}

// The pick-up appears ahead of the entity along its aim axis, a little up.
CBaseEntity* DropWeapon(CBaseEntity* entity, int32_t slot, float vx, float vy, float vz, bool arm)
{
    if (entity == nullptr || !CheckSlot(slot, "DropWeapon"))
        return nullptr;
    InventorySlot& held = entity->m_Inventory[slot];
    if (held.m_Weapon == kWeaponNone)
        return nullptr;
    // The third row of the orientation is normalised and used as the throw axis. The pick-up
    // spawns 4 units along it and 8 units higher in y, with the z part subtracted.
    D3DXVECTOR3 d(entity->m_matOrientation(2, 0), entity->m_matOrientation(2, 1), entity->m_matOrientation(2, 2));
    D3DXVec3Normalize(&d, &d);
    const D3DXVECTOR3& p = entity->m_vPosition;
    const int32_t model = GetWeaponDefinition(held.m_Weapon).m_PickupModel;
    CBaseEntity* pickup = SpawnEntity(-1, model, p.x + 4.0f * d.x, p.y + 8.0f + 4.0f * d.y, p.z - 4.0f * d.z, true);
    if (pickup != nullptr)
    {
        pickup->SetHeading(entity->m_Heading);
        pickup->m_vBodyImpulse = D3DXVECTOR3(vx, vy, vz);
        // Only the grenade model gets the timer and the thrower's team. Any other armed drop just
        // logs a warning.
        if (arm && model == kGrenadeModelType)
        {
            g_Console.Printf("Setting grenade timer ( %f milliseconds )", kGrenadeTimerMs);
            pickup->m_LifetimeMs = kGrenadeTimerMs;
            pickup->m_Team = entity->m_Team;
        }
        else if (arm)
        {
            g_Console.Printf("WARNING! Dropping weapon with no valid Event, but one was requested! Entity type %d, "
                             "ID %d", model, slot);
        }
        // The ammunition goes into the same slot index on the pick-up, copied before EmptySlot
        // clears the thrower's slot.
        pickup->m_Inventory[slot].m_Clip = held.m_Clip;
        pickup->m_Inventory[slot].m_Reserve = held.m_Reserve;
        g_Console.Printf("Debug - Dropped weapon ammo = %d/%d", held.m_Clip, held.m_Reserve);
    }
    // The slot is emptied even when SpawnEntity returned null, so a full table loses the weapon.
    EmptySlot(held);
    return pickup;
}

void ResetInventory(CBaseEntity* entity)
{
    if (entity == nullptr)
        return;
    // The current slot goes back to 0 along with emptying every slot.
    entity->m_CurrentSlot = 0;
    for (InventorySlot& slot : entity->m_Inventory)
        EmptySlot(slot);
}

void RefillSlotAmmo(int32_t slot, CBaseEntity* entity)
{
    if (entity == nullptr || !CheckSlot(slot, "RefillSlotAmmo"))
        return;
    InventorySlot& held = entity->m_Inventory[slot];
    // The refill uses the slot's current row, so an empty slot gets the empty row's clip and
    // reserve.
    const WeaponDefinition& row = GetWeaponDefinition(held.m_Weapon);
    held.m_Clip = row.m_ClipSize;
    held.m_Reserve = row.m_MaxReserve;
}

void CopySlotAmmo(int32_t slot, int32_t sourceEntitySlot, CBaseEntity* target)
{
    if (target == nullptr || !CheckSlot(slot, "CopySlotAmmo"))
        return;
    if (sourceEntitySlot < 0 || sourceEntitySlot >= kMaxEntities || g_pEntities[sourceEntitySlot] == nullptr)
        return;
    // The same slot index is read on the source entity. The source's number is bounds-checked and
    // null-checked above.
    const InventorySlot& source = g_pEntities[sourceEntitySlot]->m_Inventory[slot];
    target->m_Inventory[slot].m_Clip = source.m_Clip;
    target->m_Inventory[slot].m_Reserve = source.m_Reserve;
}

bool IsAmmoFull(CBaseEntity* entity)
{
    // A null entity reports full, so a caller that tops up ammunition does nothing.
    if (entity == nullptr)
        return true;
    const InventorySlot& slot = entity->m_Inventory[0];
    const WeaponDefinition& row = GetWeaponDefinition(slot.m_Weapon);
    if (slot.m_Clip == row.m_ClipSize && slot.m_Reserve == row.m_MaxReserve)
        return true;
    // Off the defaults, only a weapon that uses no ammunition counts as full. For example, clip 5
    // of 30 with m_UsesAmmo false gives true.
    return !row.m_UsesAmmo;
}

bool IsUsingAltItem(CBaseEntity* entity)
{
    // Both must hold: the displayed weapon is the alternative model and its alternative mode is
    // on.
    return entity != nullptr && entity->getDisplayableCurrentWeapon() == kAltWeaponModel &&
           entity->m_bAltWeaponMode;
}

void GetPlayerWeaponDirection(D3DXVECTOR3* out)
{
    CBaseEntity* e = g_pControlledEntity;
    if (out == nullptr || e == nullptr)
        return;
    *out = e->getDisplayableCurrentWeapon() == kAltWeaponModel ? HandAimDirection(e) : D3DXVECTOR3(1.0f, 0.0f, 0.0f);
}

// The alternative weapon's muzzle is its model's second joint, carried by the
// hand bone; every other weapon fires from the hand.
void GetPlayerWeaponMuzzlePosition(D3DXVECTOR3* out)
{
    CBaseEntity* e = g_pControlledEntity;
    if (out == nullptr || e == nullptr)
        return;
    CD3DSkinnedMesh* weapon = ModelOfType(kAltWeaponModel);
    // The hand bone's world position is used when the current weapon is not the alternative one,
    // or when its model is missing or lacks joint 1.
    if (e->getDisplayableCurrentWeapon() != kAltWeaponModel || !HasJoint(weapon, 1))
    {
        e->GetBoneWorldPosition(out, kHandBone);
        return;
    }
    const D3DXMATRIX& joint = weapon->m_Joints[1].m_AbsoluteBind;
    // Row 3 of the joint's absolute bind is its translation, taken as a homogeneous point with w =
    // 1.
    const D3DXVECTOR4 point(joint(3, 0), joint(3, 1), joint(3, 2), 1.0f);
    D3DXVECTOR4 q;
    const D3DXMATRIX hand = HeldWeaponMatrix(e);
    D3DXVec4Transform(&q, &point, &hand);
    // A zero w is treated as 1, so the division never divides by zero.
    const float w = q.w != 0.0f ? q.w : 1.0f;
    const float s = 0.225f * 1.8f;
    *out = D3DXVECTOR3(q.x / w * s, q.y / w * s, -q.z / w * s) + e->m_vPosition;
}

bool SetSlotJointFlag(CBaseEntity* entity, int32_t slot, int32_t joint, uint8_t value)
{
    if (entity == nullptr || !CheckSlot(slot, "SetSlotJointFlag"))
        return false;
    // The joint is bounds-checked against the flag array before it is written. Nothing is written
    // on refusal.
    if (joint < 0 || joint >= kWeaponFlagBytes)
    {
        g_Console.Printf("Error! Weapon joint %d of entity %d has no flag byte (joints 0 to 31 only)!", joint,
                         entity->m_ID);
        return false;
    }
    entity->m_Inventory[slot].m_Flags[joint] = value;
    return true;
}

bool CanDischargeCurrentWeapon(CBaseEntity* entity)
{
    if (entity == nullptr)
        return false;
    const int32_t slot = entity->GetCurrentInventorySlot();
    const WeaponDefinition& row = GetWeaponDefinition(entity->m_Inventory[slot].m_Weapon);
    // The view model comes from ModelOfType, so column 1 of the model table is preferred. Both the
    // muzzle and the rear joint must exist.
    CD3DSkinnedMesh* model = ModelOfType(row.m_ViewModel);
    if (model == nullptr || !HasJoint(model, row.m_MuzzleJoint) || !HasJoint(model, row.m_RearJoint))
    {
        g_Console.Printf("Error! Weapon model %d of entity %d is missing or lacks its muzzle joints; no shot!",
                         row.m_ViewModel, entity->m_ID);
        return false;
    }
    return true;
}

bool TakeRoundForShot(CBaseEntity* entity)
{
    if (!CanDischargeCurrentWeapon(entity))
        return false;
    InventorySlot& slot = entity->m_Inventory[entity->GetCurrentInventorySlot()];
    // A weapon that uses no ammunition always fires once the discharge check passes, and its clip
    // is left alone.
    if (!GetWeaponDefinition(slot.m_Weapon).m_UsesAmmo)
        return true;
    // Only the clip is spent. The reserve is not touched here.
    if (slot.m_Clip <= 0)
        return false;
    --slot.m_Clip;
    return true;
}

void AddCash(CBaseEntity* entity, int64_t amount)
{
    if (entity == nullptr)
        return;
    // Anything beyond twice the 32-bit range lands on a limit either way.
    const int64_t kReach = 2LL * (static_cast<int64_t>(INT32_MAX) + 1);
    // Clamping the step to 2^32 keeps the int64 sum from overflowing. Any step that large already
    // passes a limit from every possible starting value. For example, 2,000,000,000 plus
    // 500,000,000 gives 2,500,000,000, which becomes 2,147,483,647.
    const int64_t step = amount > kReach ? kReach : (amount < -kReach ? -kReach : amount);
    int64_t cash = static_cast<int64_t>(entity->m_Cash) + step;
    if (cash > INT32_MAX)
        cash = INT32_MAX;
    if (cash < INT32_MIN)
        cash = INT32_MIN;
    entity->m_Cash = static_cast<int32_t>(cash);
}
