// models/ModelOwner.h
//
// A model's owner is the game object a mesh is posed, drawn or textured for:
// the slot that a draw's ownerSlot, a render record's m_nOwner or a texture
// bank entry's m_Owner names. The model code knows nothing of the objects
// above it; what it reads of an owner comes as a ModelOwner record, copied
// at the moment of the call by the table of functions g_ModelOwnerServices,
// and the few questions that need the whole game (the player's seat, an
// owner's detail range, its wheels) are entries of the same table.
//
// The program fills the table (kGameModelOwnerServices, from the entity
// table); a test that wants other owners assigns a table of its own and puts
// the previous one back when it ends. ReadModelOwner checks the slot and
// gives false for a slot outside the table or without an owner.
//
// Lifetime: a record is a copy; its two pointers lead into the owner and
// hold only while the owner is unchanged (within the draw that read them).
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

// The owner slots a model can name: the entity table's size.
const int kMaxModelOwners = 1024;

// An owner keeps wheel poses for no more wheels than this.
const int kMaxModelOwnerWheels = 16;

struct ModelOwner
{
    int32_t           m_ID = -1;               // the owner's unique id
    int32_t           m_Type = -1;             // its row of the entity model table
    uint8_t           m_bHuman = 0;            // a body that walks (physics type human)
    uint8_t           m_bTreaded = 0;          // a vehicle on treads or wheels (physics type treaded)
    uint8_t           m_bWrecked = 0;
    uint8_t           m_bUseVehicle = 0;       // floats (a hovering vehicle)
    uint8_t           m_bDead = 0;
    uint8_t           m_bControlled = 0;       // the object the player controls
    int32_t           m_VisibilityCell = -1;   // interior cell, -1 none
    D3DXVECTOR3       m_vPosition;
    D3DXMATRIX        m_matOrientation;
    float             m_Heading = 0.0f;        // degrees
    float             m_Size = 0.0f;           // model radius
    float             m_AnimValue = 0.0f;      // turret yaw, radians
    float             m_OpenAngle = 0.0f;      // door or hatch, radians
    float             m_SteeringAngle = 0.0f;  // degrees
    double            m_AnimationClock = 0.0;  // seconds
    int32_t           m_HeldWeapon = -1;       // the inventory row of its current slot
    const uint8_t*    m_pWeaponPartFlags = nullptr;   // 32 flags of that slot; 1 shows a part
    const D3DXMATRIX* m_pBoneMatrices = nullptr;      // its 36 posed joints
};

struct ModelOwnerServices
{
    // Copies what the models read of the owner in a valid slot; false when
    // the slot holds none.
    bool    (*m_pfnReadOwner)(int32_t slot, ModelOwner* out);
    // A treaded owner's suspension offset of a skeleton joint, and the
    // matrix and position of one of its wheels (below kMaxModelOwnerWheels).
    void    (*m_pfnGetJointOffset)(int32_t slot, int32_t joint, D3DXVECTOR3* out);
    void    (*m_pfnGetWheelPose)(int32_t slot, int32_t wheel, D3DXMATRIX* matrix, D3DXVECTOR3* position);
    // The view model of the weapon in the owner's hand, -1 for none; the
    // game may settle the owner's current slot while it answers.
    int32_t (*m_pfnDisplayableWeapon)(int32_t slot);
    // Of the root object the owner is attached to (itself when loose):
    // whether it is in view this frame, and its distance from the camera.
    bool    (*m_pfnIsRootInView)(int32_t slot);
    float   (*m_pfnRootCameraDistance)(int32_t slot);
    // True when the owner is too far for its fine level of detail.
    bool    (*m_pfnIsBeyondDetailRange)(int32_t slot, float scale, bool force);
    // The vehicle the player sits in (the first seat row that holds the
    // player names it), -1 when none.
    int32_t (*m_pfnPlayerVehicle)();
    // True when the player holds the first seat row of the vehicle.
    bool    (*m_pfnPlayerInFirstSeat)(int32_t vehicle);
};

extern ModelOwnerServices       g_ModelOwnerServices;
extern const ModelOwnerServices kGameModelOwnerServices;

bool ReadModelOwner(int32_t slot, ModelOwner* out);
