// The program's answers to what the models ask of the game above them: the
// entities that own the meshes they pose, draw and texture, the player's
// seat, and the entity models that load before the character set. The
// tables (defined in models/) are filled before main runs; tests replace a
// table and put the game's back.
#include "models/CharacterAnimationSet.h"
#include "models/ModelOwner.h"

#include "entities/BaseEntity.h"
#include "entities/EntityModels.h"
#include "entities/EntityTable.h"
#include "world/ControlModes.h"
#include "world/VehicleSeats.h"

#include <algorithm>

// Because owner slots and entity slots share one range, a slot from the models indexes g_pEntities
// directly.
static_assert(kMaxModelOwners == kMaxEntities, "a model owner is an entity slot");
static_assert(kMaxModelOwnerWheels == kMaxTireTrackWheels, "an entity keeps this many wheel poses");

namespace
{
    // The entity of a slot the models name; they check the slot first.
    CBaseEntity& OwnerEntity(int32_t slot)
    {
        // Neither the slot's range nor a null entry is checked here; every caller relies on the
        // models having checked the slot.
        return *g_pEntities[slot];
    }

    // Returns false for an empty slot, though the slot's range is not checked. The current
    // inventory slot is clamped, so an m_CurrentSlot of -1 reads slot 0. The steering angle is the
    // third entry of m_LampsAndSteering.
    bool ReadEntityOwner(int32_t slot, ModelOwner* out)
    {
        CBaseEntity* entity = g_pEntities[slot];
        if (!entity)
            return false;
        const int32_t physics = entity->GetPhysicsType();
        const int current = std::clamp<int>(entity->m_CurrentSlot, 0, kInventorySlots - 1);
        out->m_ID = entity->m_ID;
        out->m_Type = entity->m_Type;
        out->m_bHuman = physics == kPhysicsHuman;
        out->m_bTreaded = physics == kPhysicsTreaded;
        out->m_bWrecked = entity->m_bWrecked;
        out->m_bUseVehicle = entity->m_bUseVehicle;
        out->m_bDead = entity->m_State == kStateDead;
        out->m_bControlled = entity == g_pControlledEntity;
        out->m_VisibilityCell = entity->m_VisibilityCell;
        out->m_vPosition = entity->m_vPosition;
        out->m_matOrientation = entity->m_matOrientation;
        out->m_Heading = entity->m_Heading;
        out->m_Size = entity->m_Size;
        out->m_AnimValue = entity->m_AnimValue;
        out->m_OpenAngle = entity->m_OpenAngle;
        out->m_SteeringAngle = entity->m_LampsAndSteering[2];
        out->m_AnimationClock = entity->m_AnimationClock;
        out->m_HeldWeapon = entity->m_Inventory[current].m_Weapon;
        out->m_pWeaponPartFlags = entity->m_Inventory[current].m_Flags;
        out->m_pBoneMatrices = entity->m_BoneMatrices;
        return true;
    }

    void GetEntityJointOffset(int32_t slot, int32_t joint, D3DXVECTOR3* out)
    {
        OwnerEntity(slot).GetJointOffset(out, joint);
    }

    // Both the matrix and the position come from the joint whose index is the wheel number.
    void GetEntityWheelPose(int32_t slot, int32_t wheel, D3DXMATRIX* matrix, D3DXVECTOR3* position)
    {
        OwnerEntity(slot).GetJointMatrix(matrix, wheel);
        OwnerEntity(slot).GetJointPosition(position, wheel);
    }

    int32_t EntityDisplayableWeapon(int32_t slot)
    {
        return OwnerEntity(slot).getDisplayableCurrentWeapon();
    }

    bool IsEntityRootInView(int32_t slot)
    {
        return OwnerEntity(slot).GetRootFlag();
    }

    float EntityRootCameraDistance(int32_t slot)
    {
        return OwnerEntity(slot).GetRootFloatProperty();
    }

    // Returns -1 when nothing is controlled or the controlled ID lies outside the entity range.
    // Otherwise it returns the vehicle of the first seat entry occupied by the player, or -1 if
    // the player holds no seat.
    int32_t PlayerVehicle()
    {
        const int32_t player = g_pControlledEntity ? g_pControlledEntity->m_ID : -1;
        if (player < 0 || player >= kMaxEntities)
            return -1;
        for (const SeatEntry& seat : g_SeatTable)
            if (seat.m_Occupant == player)
                return seat.m_Vehicle;
        return -1;
    }

    // Only the first seat entry found for this vehicle decides the answer; later seats of the same
    // vehicle are never looked at.
    bool IsPlayerInFirstSeat(int32_t vehicle)
    {
        if (!g_pControlledEntity)
            return false;
        for (const SeatEntry& seat : g_SeatTable)
            if (seat.m_Vehicle == vehicle)
                return seat.m_Occupant == g_pControlledEntity->m_ID;
        return false;
    }
}

// Entries are positional, so their order must match the fields of ModelOwnerServices.
constexpr ModelOwnerServices kGameModelOwnerServices = {
    &ReadEntityOwner,    &GetEntityJointOffset,     &GetEntityWheelPose, &EntityDisplayableWeapon,
    &IsEntityRootInView, &EntityRootCameraDistance, &IsEntityBeyondDetailRange, &PlayerVehicle,
    &IsPlayerInFirstSeat,
};
// The assignment runs during dynamic initialisation rather than at constant initialisation; the
// bool only carries it.
[[maybe_unused]] const bool g_ModelOwnerServicesFilled = (g_ModelOwnerServices = kGameModelOwnerServices, true);

constexpr CharacterSetServices kGameCharacterSetServices = { &LoadAllGPUEntityModels };
// The character set reaches the entity model loader only through this table, so the assignment
// must have run before the character set loads.
[[maybe_unused]] const bool g_CharacterSetServicesFilled = (g_CharacterSetServices = kGameCharacterSetServices, true);
