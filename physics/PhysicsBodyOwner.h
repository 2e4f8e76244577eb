// physics/PhysicsBodyOwner.h
//
// The entities that own bodies, keyframed triangles, characters, vehicles
// and ragdolls live above the physics. The physics names an owner by its
// entity slot and knows of it only what this record holds: the slot, the
// entity's unique id (a slot emptied and filled again holds another entity),
// its type, where it stands and how it is turned, the pose of its skeleton
// that keyframed triangles follow and a ragdoll starts from, and its vehicle.
//
// The physics reads an owner, and tells it what it must know (a body it held
// is gone, a ragdoll let go, an impact), through the services below, at the
// moment it needs to: the record is a copy of that moment, not kept. The
// program fills the table from the entity table (kGamePhysicsOwnerServices);
// a test that wants other owners assigns a table of its own to
// g_PhysicsOwnerServices and puts kGamePhysicsOwnerServices back when it ends.
//
// Main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class btRigidBody;
class CCharacterBody;
class CVehicleInstance;

const int kPhysicsOwnerSlots = 1024;   // entity slots an owner may have: 0 .. kPhysicsOwnerSlots - 1
const int kPhysicsOwnerBones = 36;     // the bone matrices of an entity's pose

struct PhysicsBodyOwner
{
    int               m_Slot;
    int32_t           m_UniqueID;
    int               m_Type;            // entity type, which is its model type
    bool              m_Human;           // its model is drawn at the human scale
    D3DXVECTOR3       m_Position;
    D3DXMATRIX        m_Orientation;
    const D3DXMATRIX* m_pBoneMatrices;   // kPhysicsOwnerBones: the pose its model is drawn in
    const D3DXMATRIX* m_pStoredPose;     // kPhysicsOwnerBones: the stored pose it shows instead; null when none
    int32_t           m_Ragdoll;         // its ragdoll slot, -1 none
    CVehicleInstance* m_pVehicle;        // its vehicle, null none
};

struct PhysicsOwnerServices
{
    // The owner at an entity slot; false (the record untouched) for a slot
    // out of range or empty.
    bool (*m_pfnGetOwner)(int slot, PhysicsBodyOwner* owner);
    // The world dropped a body the owner holds: its rigid body or one of its
    // part bodies, its vehicle or its character body. The owner forgets it.
    void (*m_pfnForgetBody)(int slot, btRigidBody* body);
    void (*m_pfnForgetVehicle)(int slot, CVehicleInstance* vehicle);
    void (*m_pfnForgetCharacter)(int slot, CCharacterBody* character);
    // The ragdoll is removed: an owner that still holds it lets go (true);
    // one that holds another, or none, is left alone (false).
    bool (*m_pfnReleaseRagdoll)(int slot, int ragdoll);
    // Whether the owner is one of the game's own (its root flag): only those
    // make impact sounds.
    bool (*m_pfnIsRootOwner)(int slot);
    // Whether the owner holds the body, as any of its bodies.
    bool (*m_pfnOwnsBody)(int slot, btRigidBody* body);
    void (*m_pfnAddImpactDamage)(int slot, float amount, float dx, float dy, float dz, int32_t attacker);
    // The readable name of an entity type, for the log.
    const char* (*m_pfnGetTypeName)(int type);
};

extern PhysicsOwnerServices       g_PhysicsOwnerServices;
extern const PhysicsOwnerServices kGamePhysicsOwnerServices;

// The owner at a slot through the services; false for none.
bool GetPhysicsBodyOwner(int slot, PhysicsBodyOwner* owner);
