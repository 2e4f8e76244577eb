// The entity table as the physics sees its owners: an owner record read from
// the entity at a slot, and what the physics tells an owner, done to the
// entity.
#include "physics/PhysicsBodyOwner.h"

#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"

#include <algorithm>
#include <vector>

// The physics indexes its owners by entity slot and reads an owner's pose from the entity's bones,
// so both counts must match or the build stops.
static_assert(kPhysicsOwnerSlots == kMaxEntities, "a physics owner is an entity slot");
static_assert(kPhysicsOwnerBones == kMaxBones, "an owner's pose is its entity's bone matrices");

namespace
{
    // Gives null for a slot outside the table or an empty one; every hook below goes through it
    // and does nothing, or returns false, in that case.
    CBaseEntity* EntityAt(int slot)
    {
        return slot >= 0 && slot < kMaxEntities ? g_pEntities[slot] : nullptr;
    }

    bool GetEntityOwner(int slot, PhysicsBodyOwner* owner)
    {
        CBaseEntity* entity = EntityAt(slot);
        if (entity == nullptr)
            return false;
        owner->m_Slot = slot;
        owner->m_UniqueID = entity->m_UniqueID;
        owner->m_Type = entity->m_Type;
        // Whether the owner is human comes from the entity's type and slot through
        // GetEntityPhysicsTypeFromModel.
        owner->m_Human = GetEntityPhysicsTypeFromModel(entity->m_Type, slot) == kPhysicsHuman;
        owner->m_Position = entity->m_vPosition;
        owner->m_Orientation = entity->m_matOrientation;
        // The owner points at the entity's bone storage; a stored pose is only given for
        // GPU-animated entities and is null otherwise.
        owner->m_pBoneMatrices = entity->m_BoneMatrices;
        owner->m_pStoredPose = entity->m_bGPUAnimated ? entity->m_BoneMatricesB : nullptr;
        owner->m_Ragdoll = entity->m_Ragdoll;
        owner->m_pVehicle = entity->m_pVehicle;
        return true;
    }

    void ForgetEntityBody(int slot, btRigidBody* body)
    {
        CBaseEntity* entity = EntityAt(slot);
        if (entity == nullptr)
            return;
        // The main body is cleared only when it is this body; the erase-remove below drops every
        // copy of it from the part list and does nothing if it is absent.
        if (entity->m_pRigidBody == body)
            entity->m_pRigidBody = nullptr;
        std::vector<btRigidBody*>& parts = entity->m_PartBodies;
        parts.erase(std::remove(parts.begin(), parts.end(), body), parts.end());
    }

    // Cleared only when it still matches, so a notice about an older vehicle leaves a newer one in
    // place; the character hook below works the same way.
    void ForgetEntityVehicle(int slot, CVehicleInstance* vehicle)
    {
        CBaseEntity* entity = EntityAt(slot);
        if (entity != nullptr && entity->m_pVehicle == vehicle)
            entity->m_pVehicle = nullptr;
    }

    void ForgetEntityCharacter(int slot, CCharacterBody* character)
    {
        CBaseEntity* entity = EntityAt(slot);
        if (entity != nullptr && entity->m_pCharacterBody == character)
            entity->m_pCharacterBody = nullptr;
    }

    // False when the entity holds a different ragdoll: an entity on ragdoll 3 told of ragdoll 2 is
    // left alone; a match resets it to -1.
    bool ReleaseEntityRagdoll(int slot, int ragdoll)
    {
        CBaseEntity* entity = EntityAt(slot);
        if (entity == nullptr || entity->m_Ragdoll != ragdoll)
            return false;
        entity->m_Ragdoll = -1;
        return true;
    }

    bool IsRootEntity(int slot)
    {
        CBaseEntity* entity = EntityAt(slot);
        return entity != nullptr && entity->GetRootFlag();
    }

    bool EntityOwnsBody(int slot, btRigidBody* body)
    {
        CBaseEntity* entity = EntityAt(slot);
        return entity != nullptr && entity->OwnsPhysicsBody(body);
    }

    void AddEntityImpactDamage(int slot, float amount, float dx, float dy, float dz, int32_t attacker)
    {
        CBaseEntity* entity = EntityAt(slot);
        if (entity != nullptr)
            entity->AddImpactDamage(amount, dx, dy, dz, attacker);
    }
}

// Filled by position in PhysicsOwnerServices' order; GetTextNameFromEntityEnum goes in unwrapped.
constexpr PhysicsOwnerServices kGamePhysicsOwnerServices = {
    &GetEntityOwner,       &ForgetEntityBody, &ForgetEntityVehicle,   &ForgetEntityCharacter,
    &ReleaseEntityRagdoll, &IsRootEntity,     &EntityOwnsBody,        &AddEntityImpactDamage,
    &GetTextNameFromEntityEnum,
};
// The comma expression assigns the table during this file's dynamic initialisation before main,
// whose order against other files is not fixed; the bool exists only to run it.
[[maybe_unused]] const bool g_PhysicsOwnerServicesFilled = (g_PhysicsOwnerServices = kGamePhysicsOwnerServices, true);
