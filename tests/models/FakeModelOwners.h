// tests/models/FakeModelOwners.h
//
// The owners of the meshes in a model test: records the test places by slot,
// served through g_ModelOwnerServices while the object lives; it puts the
// table it found back when it goes. A placed owner's root is in view, at
// distance 0 from the camera; every other answer is a field the test sets.
#pragma once

#include "models/ModelOwner.h"
#include "platform/d3d9/D3DXMath.h"

#include <map>

class CFakeModelOwners
{
public:
    struct Owner
    {
        ModelOwner  m_Record;                    // m_ID is the slot
        bool        m_bRootInView = true;
        float       m_RootCameraDistance = 0.0f;
        bool        m_bBeyondDetailRange = false;
        int32_t     m_DisplayableWeapon = -1;
        D3DXVECTOR3 m_JointOffset;               // of every joint
        D3DXMATRIX  m_WheelMatrix;               // of every wheel
        D3DXVECTOR3 m_WheelPositions[kMaxModelOwnerWheels];
        uint8_t     m_WeaponPartFlags[32] = {};
        D3DXMATRIX  m_BoneMatrices[36];
    };

    CFakeModelOwners();
    ~CFakeModelOwners();
    CFakeModelOwners(const CFakeModelOwners&) = delete;
    CFakeModelOwners& operator=(const CFakeModelOwners&) = delete;

    Owner& Place(int32_t slot, int32_t type);
    void   Remove(int32_t slot);
    Owner& At(int32_t slot) { return m_Owners.at(slot); }

    int32_t m_PlayerVehicle = -1;             // the vehicle the player sits in
    int32_t m_PlayerFirstSeatVehicle = -1;    // the vehicle whose first seat the player holds

private:
    std::map<int32_t, Owner> m_Owners;
    ModelOwnerServices       m_Saved;
};
