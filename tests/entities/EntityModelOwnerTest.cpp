// The entities as the models see them: the program's model-owner table reads
// an entity of the table as the record that the meshes, the texture bank and
// the character pass use, and answers the player's seat from the seat table.
#include "models/ModelOwner.h"

#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "platform/d3d9/D3DXMath.h"
#include "world/ControlModes.h"
#include "world/VehicleSeats.h"

#include <gtest/gtest.h>

namespace
{
    class CTreadedEntity : public CBaseEntity
    {
    public:
        int32_t GetPhysicsType() override { return kPhysicsTreaded; }
        void GetJointMatrix(D3DXMATRIX* out, int32_t wheel) override { D3DXMatrixRotationY(out, 0.1f * wheel); }
        void GetJointPosition(D3DXVECTOR3* out, int32_t wheel) override
        {
            *out = D3DXVECTOR3(static_cast<float>(wheel), 0, 0);
        }
        void GetJointOffset(D3DXVECTOR3* out, int32_t joint) override
        {
            *out = D3DXVECTOR3(0, static_cast<float>(joint), 0);
        }
    };
}

class EntityModelOwner : public testing::Test
{
protected:
    void TearDown() override
    {
        for (int slot : { 5, 6, 7 })
            g_pEntities[slot] = nullptr;
        for (SeatEntry& seat : g_SeatTable)
            seat = SeatEntry();
        g_pControlledEntity = nullptr;
    }
};

TEST_F(EntityModelOwner, AnEntityReadsAsItsOwnerRecord)
{
    CTreadedEntity vehicle;
    vehicle.m_ID = 5;
    vehicle.m_Type = 300;
    vehicle.m_vPosition = D3DXVECTOR3(1, 2, 3);
    vehicle.m_LampsAndSteering[2] = 12.0f;
    vehicle.m_CurrentSlot = 9;   // past the inventory: its last slot is read
    vehicle.m_Inventory[kInventorySlots - 1].m_Weapon = 4;
    vehicle.m_Inventory[kInventorySlots - 1].m_Flags[3] = 1;
    vehicle.m_State = kStateDead;
    g_pEntities[5] = &vehicle;

    ModelOwner owner;
    ASSERT_TRUE(ReadModelOwner(5, &owner));
    EXPECT_EQ(owner.m_ID, 5);
    EXPECT_EQ(owner.m_Type, 300);
    EXPECT_EQ(owner.m_bTreaded, 1);
    EXPECT_EQ(owner.m_bHuman, 0);
    EXPECT_EQ(owner.m_vPosition, D3DXVECTOR3(1, 2, 3));
    EXPECT_FLOAT_EQ(owner.m_SteeringAngle, 12.0f);
    EXPECT_EQ(owner.m_HeldWeapon, 4);
    EXPECT_EQ(owner.m_pWeaponPartFlags[3], 1);
    EXPECT_EQ(owner.m_pBoneMatrices, vehicle.m_BoneMatrices);
    EXPECT_EQ(owner.m_bDead, 1);
    EXPECT_EQ(owner.m_bControlled, 0);
    g_pControlledEntity = &vehicle;
    ASSERT_TRUE(ReadModelOwner(5, &owner));
    EXPECT_EQ(owner.m_bControlled, 1);

    D3DXMATRIX wheel;
    D3DXVECTOR3 position, offset;
    g_ModelOwnerServices.m_pfnGetWheelPose(5, 2, &wheel, &position);
    g_ModelOwnerServices.m_pfnGetJointOffset(5, 4, &offset);
    EXPECT_EQ(position, D3DXVECTOR3(2, 0, 0));
    EXPECT_EQ(offset, D3DXVECTOR3(0, 4, 0));

    for (int slot : { 6, -1, kMaxEntities })
        EXPECT_FALSE(ReadModelOwner(slot, &owner)) << slot;
}

TEST_F(EntityModelOwner, ThePlayersSeatComesFromTheSeatTable)
{
    CBaseEntity player;
    player.m_ID = 6;
    g_pEntities[6] = &player;
    const ModelOwnerServices& s = g_ModelOwnerServices;
    g_SeatTable[0] = SeatEntry{ 7, 3, 0 };
    g_SeatTable[1] = SeatEntry{ 5, 6, 0 };
    EXPECT_EQ(s.m_pfnPlayerVehicle(), -1);   // nobody is controlled
    EXPECT_FALSE(s.m_pfnPlayerInFirstSeat(5));

    g_pControlledEntity = &player;
    EXPECT_EQ(s.m_pfnPlayerVehicle(), 5);
    EXPECT_TRUE(s.m_pfnPlayerInFirstSeat(5));
    EXPECT_FALSE(s.m_pfnPlayerInFirstSeat(7));

    // A later row of vehicle 7 holding the player changes neither answer:
    // the first row that holds the player names his vehicle, and the first
    // row of a vehicle decides whether he sits in front.
    g_SeatTable[2] = SeatEntry{ 7, 6, 0 };
    EXPECT_EQ(s.m_pfnPlayerVehicle(), 5);
    EXPECT_FALSE(s.m_pfnPlayerInFirstSeat(7));
}
