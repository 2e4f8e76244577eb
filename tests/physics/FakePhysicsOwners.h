// tests/physics/FakePhysicsOwners.h
//
// The owners of the bodies in a physics test: records the test places by
// slot, served through g_PhysicsOwnerServices while the object lives; it puts
// the table it found back when it goes. An owner holds what an entity holds
// of the physics (its body, its part bodies, its character body, its vehicle
// and ragdoll), forgets them as the world tells it, owns a body as an entity
// does (its body, its character's body, its vehicle's chassis), and sums the
// impact damage it is dealt. A placed owner is a root owner (the game's own,
// drawn) until the test says otherwise; its pose is identity matrices.
//
// One at a time; main thread only.
#pragma once

#include "physics/PhysicsBodyOwner.h"

#include <map>
#include <vector>

class CFakePhysicsOwners
{
public:
    struct Owner
    {
        PhysicsBodyOwner          m_Record;              // m_Slot is the slot; the pose pointers are set on reading
        D3DXMATRIX                m_BoneMatrices[kPhysicsOwnerBones];
        D3DXMATRIX                m_StoredPose[kPhysicsOwnerBones];
        bool                      m_bShowsStoredPose = false;
        bool                      m_bRoot = true;
        btRigidBody*              m_pRigidBody = nullptr;
        std::vector<btRigidBody*> m_PartBodies;
        CCharacterBody*           m_pCharacterBody = nullptr;
        // The impact damage dealt: the sum, and the direction and attacker of the last.
        float                     m_ImpactDamage = 0.0f;
        D3DXVECTOR3               m_vImpactDirection;
        int32_t                   m_ImpactAttacker = -1;
    };

    CFakePhysicsOwners();
    ~CFakePhysicsOwners();
    CFakePhysicsOwners(const CFakePhysicsOwners&) = delete;
    CFakePhysicsOwners& operator=(const CFakePhysicsOwners&) = delete;

    // A new owner at the slot (one there before is replaced), with unique id
    // 1000 + slot unless the test sets another.
    Owner& Place(int slot, int type, const D3DXVECTOR3& position = D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    void   Remove(int slot);
    Owner& At(int slot) { return m_Owners.at(slot); }

private:
    std::map<int, Owner> m_Owners;
    PhysicsOwnerServices m_Saved;
};
