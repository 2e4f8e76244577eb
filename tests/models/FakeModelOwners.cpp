/*
 * Points the model-owner service table at records a test places by slot, so mesh code asking about
 * an owner reads fields the test set. The constructor saves the table it finds and installs the
 * free functions below, which reach the live object through two file-level pointers. The
 * destructor restores the saved table and clears the pointers, and only the most recently built
 * object is served.
 */
#include "tests/models/FakeModelOwners.h"

namespace
{
    CFakeModelOwners* s_pOwners = nullptr;
    std::map<int32_t, CFakeModelOwners::Owner>* s_pTable = nullptr;

    CFakeModelOwners::Owner& OwnerAt(int32_t slot)
    {
        // at() throws std::out_of_range for a slot that was never placed, unlike ReadOwner and
        // IsBeyondDetailRange, which check first.
        return s_pTable->at(slot);
    }

    bool ReadOwner(int32_t slot, ModelOwner* out)
    {
        auto found = s_pTable->find(slot);
        if (found == s_pTable->end())
            return false;
        *out = found->second.m_Record;
        // These pointers refer into the map entry and stay valid until that slot is removed or
        // placed again.
        out->m_pWeaponPartFlags = found->second.m_WeaponPartFlags;
        out->m_pBoneMatrices = found->second.m_BoneMatrices;
        return true;
    }

    // The joint index is ignored, so every joint reports the same offset.
    void GetJointOffset(int32_t slot, int32_t, D3DXVECTOR3* out)
    {
        *out = OwnerAt(slot).m_JointOffset;
    }

    void GetWheelPose(int32_t slot, int32_t wheel, D3DXMATRIX* matrix, D3DXVECTOR3* position)
    {
        *matrix = OwnerAt(slot).m_WheelMatrix;
        *position = OwnerAt(slot).m_WheelPositions[wheel];
    }

    int32_t DisplayableWeapon(int32_t slot) { return OwnerAt(slot).m_DisplayableWeapon; }
    bool    IsRootInView(int32_t slot) { return OwnerAt(slot).m_bRootInView; }
    float   RootCameraDistance(int32_t slot) { return OwnerAt(slot).m_RootCameraDistance; }
    bool    IsBeyondDetailRange(int32_t slot, float, bool force)
    {
        auto found = s_pTable->find(slot);
        // An unplaced slot counts as beyond range, and so does force.
        return found == s_pTable->end() || found->second.m_bBeyondDetailRange || force;
    }
    int32_t PlayerVehicle() { return s_pOwners->m_PlayerVehicle; }
    bool    IsPlayerInFirstSeat(int32_t vehicle)
    {
        // -1 means no vehicle, so it never matches even when the first-seat field is also -1.
        return vehicle != -1 && vehicle == s_pOwners->m_PlayerFirstSeatVehicle;
    }
}

CFakeModelOwners::CFakeModelOwners() : m_Saved(g_ModelOwnerServices)
{
    s_pOwners = this;
    s_pTable = &m_Owners;
    g_ModelOwnerServices = { &ReadOwner,          &GetJointOffset,      &GetWheelPose,
                             &DisplayableWeapon,  &IsRootInView,        &RootCameraDistance,
                             &IsBeyondDetailRange, &PlayerVehicle,      &IsPlayerInFirstSeat };
}

CFakeModelOwners::~CFakeModelOwners()
{
    g_ModelOwnerServices = m_Saved;
    s_pOwners = nullptr;
    s_pTable = nullptr;
}

CFakeModelOwners::Owner& CFakeModelOwners::Place(int32_t slot, int32_t type)
{
    // Placing a slot again resets it to a fresh Owner with identity matrices.
    Owner& owner = m_Owners[slot] = Owner();
    owner.m_Record.m_ID = slot;
    owner.m_Record.m_Type = type;
    owner.m_Record.m_matOrientation = IdentityMatrix();
    owner.m_WheelMatrix = IdentityMatrix();
    for (D3DXMATRIX& bone : owner.m_BoneMatrices)
        bone = IdentityMatrix();
    return owner;
}

void CFakeModelOwners::Remove(int32_t slot)
{
    m_Owners.erase(slot);
}
