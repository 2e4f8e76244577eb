// Inventories of fixture entities through the world harness: giving, arming
// and dropping weapons, the slot and joint numbers refused from outside, a
// shot that cannot leave the weapon, and cash that never wraps.
#include "engine/Console.h"
#include "entities/EntityInventory.h"

#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "tests/entities/EntityCombatFake.h"
#include "tests/support/WorldHarness.h"
#include "world/ControlModes.h"
#include "world/WeaponDefinition.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace
{
    class EntityInventoryTest : public ::testing::Test
    {
    protected:
        // The fixture types gain type 219, the prop that DropWeapon returns as a dropped AK-47.
        // The soldier is spawned with 1 as the final argument, the team the grenade test expects
        // its drop to carry.
        void SetUp() override
        {
            ASSERT_TRUE(m_Harness.Ready());
            std::vector<FixtureEntityType> types = GetFixtureEntityTypes();
            types.push_back({ 219, "FixtureAk47Pickup", "prop", 1.0f, 1.0f, 3.0f });
            ASSERT_TRUE(m_Harness.LoadDescriptions(types));
            InitWeaponTable();
            m_pSoldier = m_Harness.Spawn(kFixtureSoldierType, D3DXVECTOR3(0, kFixtureGroundHeight, 0), 1);
            ASSERT_NE(m_pSoldier, nullptr);
        }
        // The pickup test sets the controlled entity. It is a global, so it is cleared after each
        // test.
        void TearDown() override { g_pControlledEntity = nullptr; }

        CWorldHarness m_Harness;
        CCombatFake   m_Combat;
        CBaseEntity*  m_pSoldier = nullptr;
    };
}

TEST_F(EntityInventoryTest, GiveWeaponFillsSlotZeroFromTheTableOrTheSource)
{
    // Set before the give so the test can show GiveWeapon clears it.
    m_pSoldier->m_bReloading = true;
    // With no source (-1), clip and reserve come from the table, 30 and 180 for the G36C. The
    // first five flag bytes are set to 1.
    m_pSoldier->GiveWeapon(-1, WEAPON_G36C_RIFLE, true);
    const InventorySlot& slot = m_pSoldier->m_Inventory[0];
    EXPECT_EQ(slot.m_Weapon, WEAPON_G36C_RIFLE);
    EXPECT_EQ(slot.m_Clip, 30);
    EXPECT_EQ(slot.m_Reserve, 180);
    const uint8_t flags[8] = { 1, 1, 1, 1, 1, 0, 0, 0 };
    EXPECT_EQ(memcmp(slot.m_Flags, flags, sizeof(flags)), 0);
    EXPECT_FALSE(m_pSoldier->m_bReloading);

    CBaseEntity* source = m_Harness.Spawn(kFixtureSoldierType, D3DXVECTOR3(30, kFixtureGroundHeight, 0));
    ASSERT_NE(source, nullptr);
    source->m_Inventory[0].m_Clip = 3;
    source->m_Inventory[0].m_Reserve = 4;
    // With a source entity, the clip and reserve are copied from that entity's slot 0 (3 and 4)
    // instead of from the table.
    m_pSoldier->GiveWeapon(source->m_ID, WEAPON_USP_PISTOL, false);
    EXPECT_EQ(slot.m_Weapon, WEAPON_USP_PISTOL);
    EXPECT_EQ(slot.m_Clip, 3);
    EXPECT_EQ(slot.m_Reserve, 4);
}

TEST_F(EntityInventoryTest, GiveWeaponEmptiesSlotZeroForNoneAndUnknownIds)
{
    const struct { int32_t id; int32_t weapon; } cases[] = {
        { WEAPON_NONE, kWeaponNone }, { 20, kWeaponNone }, { 63, kWeaponNone }, { 9, WEAPON_M4_RIFLE },
        { -5, WEAPON_M4_RIFLE },   // ids below 10 change nothing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        // Each case first arms the M4, so an id that changes nothing leaves the M4 in place.
        m_pSoldier->GiveWeapon(-1, WEAPON_M4_RIFLE, false);
        m_pSoldier->GiveWeapon(-1, c.id, false);
        EXPECT_EQ(m_pSoldier->m_Inventory[0].m_Weapon, c.weapon);
    }
}

TEST_F(EntityInventoryTest, PlayerHearsAndReadsWhatHePickedUp)
{
    g_pControlledEntity = m_pSoldier;
    m_pSoldier->GiveWeapon(-1, WEAPON_AK47_RIFLE, false);
    // Only the controlled entity gets the cue and the message. Giving WEAPON_NONE then adds
    // neither.
    EXPECT_TRUE(m_Combat.Record().Heard("SelectWeapon_Gun"));
    ASSERT_EQ(m_Combat.Record().m_HUDMessages.size(), 1u);
    EXPECT_EQ(m_Combat.Record().m_HUDMessages[0], "Picked up AK-47 Assault Rifle");
    m_pSoldier->GiveWeapon(-1, WEAPON_NONE, false);
    EXPECT_EQ(m_Combat.Record().m_Cues.size(), 1u);
    EXPECT_EQ(m_Combat.Record().m_HUDMessages.size(), 1u);
}

TEST_F(EntityInventoryTest, DropWeaponThrowsThePickupWithItsAmmunition)
{
    m_pSoldier->GiveWeapon(-1, WEAPON_AK47_RIFLE, false);
    m_pSoldier->m_Inventory[0].m_Clip = 17;
    // The slot's clip of 17 and its table reserve of 180 go with the pickup. The impulse (1, 2, 3)
    // lands in m_vBodyImpulse, and the pickup starts about 8 above the soldier (within 4.01).
    CBaseEntity* pickup = DropWeapon(m_pSoldier, 0, 1.0f, 2.0f, 3.0f, false);
    ASSERT_NE(pickup, nullptr);
    EXPECT_EQ(pickup->m_Type, 219);
    EXPECT_EQ(pickup->m_Inventory[0].m_Clip, 17);
    EXPECT_EQ(pickup->m_Inventory[0].m_Reserve, 180);
    EXPECT_EQ(pickup->m_vBodyImpulse, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(pickup->m_vPosition.y, m_pSoldier->m_vPosition.y + 8.0f, 4.01f);
    EXPECT_EQ(m_pSoldier->m_Inventory[0].m_Weapon, kWeaponNone);
    EXPECT_EQ(DropWeapon(m_pSoldier, 0, 0, 0, 0, false), nullptr);   // nothing left to drop
}

TEST_F(EntityInventoryTest, ArmedGrenadeDropLivesFourSecondsOnTheThrowersTeam)
{
    // Row WEAPON_NONE - 1 serves as a scratch row: a copy of the G3 with the grenade model. It is
    // reset before the ASSERT, so a failed check cannot leave it set.
    g_WeaponTable[WEAPON_NONE - 1] = g_WeaponTable[WEAPON_G3_RIFLE];
    g_WeaponTable[WEAPON_NONE - 1].m_PickupModel = kGrenadeModelType;
    m_pSoldier->m_Inventory[2].m_Weapon = WEAPON_NONE - 1;
    CBaseEntity* grenade = DropWeapon(m_pSoldier, 2, 0, 0, 0, true);
    g_WeaponTable[WEAPON_NONE - 1] = WeaponDefinition{};
    ASSERT_NE(grenade, nullptr);
    EXPECT_EQ(grenade->m_LifetimeMs, 4000.0);
    EXPECT_EQ(grenade->m_Team, 1);
}

TEST_F(EntityInventoryTest, SlotNumbersOutsideTheInventoryAreRefused)
{
    CBaseEntity* source = m_Harness.Spawn(kFixtureSoldierType, D3DXVECTOR3(30, kFixtureGroundHeight, 0));
    ASSERT_NE(source, nullptr);
    // Negative slots, 8 (one past the last slot), and both int extremes.
    const int32_t refused[] = { -1, -8, 8, INT_MIN, INT_MAX };
    // Every slot starts with the same contents, so a write anywhere would show in the loop that
    // compares them with slot 7.
    for (InventorySlot& slot : m_pSoldier->m_Inventory)
        slot = InventorySlot{ WEAPON_G3_RIFLE, 5, 6, {} };
    const InventorySlot before = m_pSoldier->m_Inventory[7];
    for (int32_t slot : refused)
    {
        SCOPED_TRACE(slot);
        EXPECT_EQ(DropWeapon(m_pSoldier, slot, 0, 0, 0, false), nullptr);
        RefillSlotAmmo(slot, m_pSoldier);
        CopySlotAmmo(slot, source->m_ID, m_pSoldier);
        EXPECT_FALSE(SetSlotJointFlag(m_pSoldier, slot, 0, 0));
    }
    for (const InventorySlot& slot : m_pSoldier->m_Inventory)
    {
        EXPECT_EQ(slot.m_Clip, before.m_Clip);
        EXPECT_EQ(slot.m_Reserve, before.m_Reserve);
    }
    // Slot 7 is the last valid slot, and refilling it raises the clip from 5 to 20.
    RefillSlotAmmo(7, m_pSoldier);
    EXPECT_EQ(m_pSoldier->m_Inventory[7].m_Clip, 20);
}

TEST_F(EntityInventoryTest, FlagBytesTakeOnlyJointsOfTheirRange)
{
    // ResetInventory sets the flag bytes to 1, as the check on slot 2 relies on. Joints 0 to 31
    // are accepted; 32 and above, and any negative, are refused.
    ResetInventory(m_pSoldier);
    const struct { int32_t joint; bool taken; } cases[] = {
        { 0, true }, { 3, true }, { 31, true }, { 32, false }, { 35, false }, { -1, false }, { 127, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.joint);
        EXPECT_EQ(SetSlotJointFlag(m_pSoldier, 1, c.joint, 0), c.taken);
        if (c.taken)
            EXPECT_EQ(m_pSoldier->m_Inventory[1].m_Flags[c.joint], 0);
    }
    EXPECT_EQ(m_pSoldier->m_Inventory[2].m_Flags[0], 1);   // nothing spilled into the next slot
}

TEST_F(EntityInventoryTest, NoRoundIsUsedWhenTheWeaponModelCannotFire)
{
    m_pSoldier->GiveWeapon(-1, WEAPON_AK47_RIFLE, false);   // view model 218 is not in the fixture set
    // No round is taken, so the clip keeps the full 30 it was given.
    EXPECT_FALSE(TakeRoundForShot(m_pSoldier));
    EXPECT_EQ(m_pSoldier->m_Inventory[0].m_Clip, 30);
}

TEST_F(EntityInventoryTest, AmmoFullFollowsTheAmmunitionFlag)
{
    m_pSoldier->GiveWeapon(-1, WEAPON_P22_PISTOL, false);
    // Full right after the give and not full with one round fewer. With no weapon the slot reports
    // full whatever its clip holds.
    EXPECT_TRUE(IsAmmoFull(m_pSoldier));
    m_pSoldier->m_Inventory[0].m_Clip -= 1;
    EXPECT_FALSE(IsAmmoFull(m_pSoldier));
    m_pSoldier->GiveWeapon(-1, WEAPON_NONE, false);
    m_pSoldier->m_Inventory[0].m_Clip = 3;
    EXPECT_TRUE(IsAmmoFull(m_pSoldier));
}

TEST_F(EntityInventoryTest, DisplayedWeaponKeepsTheSlotWithinItsRange)
{
    // The current slot is kept within 0 to 4 and written back into the entity: 6 becomes 4 and -3
    // becomes 0.
    const struct { int8_t slot; int8_t kept; } cases[] = { { 6, 4 }, { -3, 0 }, { 2, 2 }, { 4, 4 } };
    for (const auto& c : cases)
    {
        m_pSoldier->m_CurrentSlot = c.slot;
        m_pSoldier->getDisplayableCurrentWeapon();
        EXPECT_EQ(m_pSoldier->m_CurrentSlot, c.kept) << int(c.slot);
    }
}

TEST_F(EntityInventoryTest, CashSaturatesInsteadOfWrapping)
{
    // AddCash takes a 64-bit amount and clamps the result to the int32 range. INT_MAX - 10 + 100
    // gives INT_MAX, and even INT64_MAX added to 5 stops there.
    const struct { int32_t start; int64_t add; int32_t result; } cases[] = {
        { 100, 50, 150 },
        { INT_MAX - 10, 100, INT_MAX },
        { INT_MIN + 10, -100, INT_MIN },
        { 5, INT64_MAX, INT_MAX },
        { 5, INT64_MIN, INT_MIN },
        { INT_MAX, -1, INT_MAX - 1 },
    };
    for (const auto& c : cases)
    {
        m_pSoldier->m_Cash = c.start;
        AddCash(m_pSoldier, c.add);
        EXPECT_EQ(m_pSoldier->m_Cash, c.result) << c.start << " + " << c.add;
    }
}

// A negative price would pay the buyer (and could wrap the cash): refused,
// the cash untouched.
TEST_F(EntityInventoryTest, NegativePriceIsRefused)
{
    const int32_t prices[] = { -1, -100, INT_MIN };
    for (int32_t price : prices)
    {
        m_pSoldier->m_Cash = 50;
        EXPECT_FALSE(m_pSoldier->SpendCash(price)) << price;
        EXPECT_EQ(m_pSoldier->m_Cash, 50) << price;
    }
    // A price of 0 is accepted even at INT_MAX, and the cash stays unchanged.
    m_pSoldier->m_Cash = INT_MAX;
    EXPECT_TRUE(m_pSoldier->SpendCash(0));
    EXPECT_EQ(m_pSoldier->m_Cash, INT_MAX);
}
