/*
 * Stands in for the game's entity side during physics tests. The constructor saves
 * g_PhysicsOwnerServices and fills it with the callbacks below, and the destructor puts the saved
 * table back. The callbacks find owners by slot in the instance's map through the file-level
 * s_pOwners. Because of that, instances must not overlap and no callback may run after the
 * instance is gone. Tests add owners with Place, then watch the physics code clear their pointers
 * or add damage through the callbacks.
 */
#include "tests/physics/FakePhysicsOwners.h"

#include "physics/CharacterBody.h"
#include "physics/Havok.h"
#include "physics/VehicleInstance.h"
#include "platform/d3d9/D3DXMath.h"

#include <algorithm>

namespace
{
    std::map<int, CFakePhysicsOwners::Owner>* s_pOwners = nullptr;

    // Returns null for a slot that was never placed or has since been removed; every callback
    // checks for that.
    CFakePhysicsOwners::Owner* OwnerAt(int slot)
    {
        auto found = s_pOwners->find(slot);
        return found == s_pOwners->end() ? nullptr : &found->second;
    }

    // Copies the stored record, then fills in the slot and the bone array from the owner. The
    // stored pose is passed only while m_bShowsStoredPose is set; otherwise it is null.
    bool ReadOwner(int slot, PhysicsBodyOwner* out)
    {
        CFakePhysicsOwners::Owner* owner = OwnerAt(slot);
        if (owner == nullptr)
            return false;
        *out = owner->m_Record;
        out->m_Slot = slot;
        out->m_pBoneMatrices = owner->m_BoneMatrices;
        out->m_pStoredPose = owner->m_bShowsStoredPose ? owner->m_StoredPose : nullptr;
        return true;
    }

    // Clears the main body pointer on a match and removes every copy of body from the part list.
    void ForgetBody(int slot, btRigidBody* body)
    {
        CFakePhysicsOwners::Owner* owner = OwnerAt(slot);
        if (owner == nullptr)
            return;
        if (owner->m_pRigidBody == body)
            owner->m_pRigidBody = nullptr;
        std::vector<btRigidBody*>& parts = owner->m_PartBodies;
        parts.erase(std::remove(parts.begin(), parts.end(), body), parts.end());
    }

    void ForgetVehicle(int slot, CVehicleInstance* vehicle)
    {
        CFakePhysicsOwners::Owner* owner = OwnerAt(slot);
        if (owner != nullptr && owner->m_Record.m_pVehicle == vehicle)
            owner->m_Record.m_pVehicle = nullptr;
    }

    void ForgetCharacter(int slot, CCharacterBody* character)
    {
        CFakePhysicsOwners::Owner* owner = OwnerAt(slot);
        if (owner != nullptr && owner->m_pCharacterBody == character)
            owner->m_pCharacterBody = nullptr;
    }

    // Fails unless the ragdoll index matches. On success the owner is left with -1, meaning no
    // ragdoll.
    bool ReleaseRagdoll(int slot, int ragdoll)
    {
        CFakePhysicsOwners::Owner* owner = OwnerAt(slot);
        if (owner == nullptr || owner->m_Record.m_Ragdoll != ragdoll)
            return false;
        owner->m_Record.m_Ragdoll = -1;
        return true;
    }

    bool IsRootOwner(int slot)
    {
        CFakePhysicsOwners::Owner* owner = OwnerAt(slot);
        return owner != nullptr && owner->m_bRoot;
    }

    // Matches the vehicle chassis, the character's rigid body, or the owner's own body, checked in
    // that order.
    bool OwnsBody(int slot, btRigidBody* body)
    {
        CFakePhysicsOwners::Owner* owner = OwnerAt(slot);
        if (owner == nullptr || body == nullptr)
            return false;
        if (owner->m_Record.m_pVehicle != nullptr && owner->m_Record.m_pVehicle->m_pChassis == body)
            return true;
        if (owner->m_pCharacterBody != nullptr && owner->m_pCharacterBody->m_pRigidBody == body)
            return true;
        return owner->m_pRigidBody == body;
    }

    // Damage adds up over calls, while direction and attacker keep only the latest hit.
    void AddImpactDamage(int slot, float amount, float dx, float dy, float dz, int32_t attacker)
    {
        CFakePhysicsOwners::Owner* owner = OwnerAt(slot);
        if (owner == nullptr)
            return;
        owner->m_ImpactDamage += amount;
        owner->m_vImpactDirection = D3DXVECTOR3(dx, dy, dz);
        owner->m_ImpactAttacker = attacker;
    }

    const char* TypeName(int)
    {
        return "Test Type";
    }
}

CFakePhysicsOwners::CFakePhysicsOwners() : m_Saved(g_PhysicsOwnerServices)
{
    s_pOwners = &m_Owners;
    // Brace initialisation fills the services struct in member order, so this list must follow
    // that order.
    g_PhysicsOwnerServices = { &ReadOwner,      &ForgetBody,  &ForgetVehicle,   &ForgetCharacter,
                               &ReleaseRagdoll, &IsRootOwner, &OwnsBody,        &AddImpactDamage,
                               &TypeName };
}

CFakePhysicsOwners::~CFakePhysicsOwners()
{
    g_PhysicsOwnerServices = m_Saved;
    s_pOwners = nullptr;
}

CFakePhysicsOwners::Owner& CFakePhysicsOwners::Place(int slot, int type, const D3DXVECTOR3& position)
{
    // Replaces any owner already in the slot, so placing twice starts afresh.
    Owner& owner = m_Owners[slot] = Owner();
    owner.m_Record = PhysicsBodyOwner();
    owner.m_Record.m_Slot = slot;
    // Unique IDs are 1000 plus the slot, for example 1040 for slot 40.
    owner.m_Record.m_UniqueID = 1000 + slot;
    owner.m_Record.m_Type = type;
    owner.m_Record.m_Position = position;
    owner.m_Record.m_Orientation = IdentityMatrix();
    owner.m_Record.m_Ragdoll = -1;
    owner.m_Record.m_pVehicle = nullptr;
    owner.m_vImpactDirection = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    for (int b = 0; b < kPhysicsOwnerBones; ++b)
        owner.m_BoneMatrices[b] = owner.m_StoredPose[b] = IdentityMatrix();
    return owner;
}

// After removal, callbacks for this slot find no owner and do nothing.
void CFakePhysicsOwners::Remove(int slot)
{
    m_Owners.erase(slot);
}
