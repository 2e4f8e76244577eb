// The weapon table after start-up: the empty hand, the nine weapons' facts
// that the inventory, firing and shop rely on, and the checked lookups.
#include "world/WeaponDefinition.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(WeaponDefinition, EmptyHandFiresNothingAndCarriesNoAmmunition)
{
    // Start-up is run at the top of every test, so no test relies on another having run first.
    InitWeaponTable();
    const WeaponDefinition& none = g_WeaponTable[WEAPON_NONE];
    EXPECT_STREQ(none.m_Name, "None");
    EXPECT_EQ(none.m_FireKind, WEAPON_FIRE_NONE);
    EXPECT_FALSE(none.m_UsesAmmo);
    EXPECT_EQ(none.m_ClipSize, 0);
    EXPECT_EQ(none.m_MaxReserve, 0);
    EXPECT_STREQ(none.m_FireCue, "NOSOUND");
    EXPECT_STREQ(none.m_ReloadCue, "NOSOUND");
    EXPECT_EQ(none.m_MagazineModel, kNoMagazineModel);
    // A joint of -1 marks that the empty hand has no rear joint and no magazine joint.
    EXPECT_EQ(none.m_RearJoint, -1);
    EXPECT_EQ(none.m_MagazineJoint, -1);
}

TEST(WeaponDefinition, RowsHoldTheirWeapons)
{
    InitWeaponTable();
    // Each row gives the weapon's id, its name, clip size, largest reserve, price, view model,
    // pickup model and standing animation.
    const struct { int row; const char* name; int clip, reserve; double price; int view, pickup, stand; } rows[] = {
        { WEAPON_P22_PISTOL, "P22 Pistol", 10, 50, 450, 201, 202, 26 },
        { WEAPON_COLT45_PISTOL, "Colt 45 Pistol", 7, 35, 900, 203, 204, 26 },
        { WEAPON_G36C_RIFLE, "G36C Assault Rifle", 30, 180, 4000, 205, 206, 46 },
        { WEAPON_M4_RIFLE, "M4 Assault Rifle", 30, 180, 3000, 207, 208, 92 },
        { WEAPON_USP_PISTOL, "USP Pistol", 12, 48, 1100, 210, 211, 97 },
        { WEAPON_AUG_RIFLE, "AUG Assault Rifle", 30, 180, 5500, 212, 213, 100 },
        { WEAPON_TEC9_PISTOL, "TEC-9 Pistol", 32, 128, 1250, 215, 216, 103 },
        { WEAPON_AK47_RIFLE, "AK-47 Assault Rifle", 30, 180, 2600, 218, 219, 106 },
        { WEAPON_G3_RIFLE, "G3 Rifle", 20, 120, 6000, 221, 222, 109 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        const WeaponDefinition& w = g_WeaponTable[r.row];
        EXPECT_STREQ(w.m_Name, r.name);
        // Every weapon's item type equals its own row, so a weapon id can index the table
        // directly.
        EXPECT_EQ(w.m_ItemType, r.row);
        EXPECT_EQ(w.m_ClipSize, r.clip);
        EXPECT_EQ(w.m_MaxReserve, r.reserve);
        EXPECT_EQ(w.m_Price, r.price);
        EXPECT_EQ(w.m_ViewModel, r.view);
        EXPECT_EQ(w.m_PickupModel, r.pickup);
        EXPECT_EQ(w.m_AnimStand, r.stand);
        EXPECT_EQ(w.m_FireKind, WEAPON_FIRE_BULLET);   // every weapon fires a bullet
        EXPECT_TRUE(w.m_UsesAmmo);
        EXPECT_EQ(w.m_FireAnimEnd, w.m_FireAnimStart);
        // The aim is held at least as long as the fire animation lasts.
        EXPECT_GE(w.m_AimHoldTime, w.m_FireAnimTime);
        EXPECT_EQ(w.m_MuzzleJoint, 1);
    }
    // The rows below WEAPON_NONE hold no weapon and have empty names.
    for (int row = 0; row < WEAPON_NONE; ++row)
        EXPECT_EQ(g_WeaponTable[row].m_Name[0], '\0') << row;
}

TEST(WeaponDefinition, LookupsRefuseNumbersOutsideTheTable)
{
    InitWeaponTable();
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    // Both 20 and 63 lie beyond the last row. Each of these ids gives back the empty hand's row
    // instead of reading outside the table.
    const int outside[] = { -1, 20, 63, -2147483647 - 1 };
    for (int itemType : outside)
        EXPECT_EQ(&GetWeaponDefinition(itemType), &g_WeaponTable[WEAPON_NONE]) << itemType;
    EXPECT_EQ(&GetWeaponDefinition(WEAPON_AUG_RIFLE), &g_WeaponTable[WEAPON_AUG_RIFLE]);
    EXPECT_EQ(FindWeaponByPickupModel(67), WEAPON_NONE);
    EXPECT_EQ(FindWeaponByPickupModel(219), WEAPON_AK47_RIFLE);
    EXPECT_EQ(FindWeaponByViewModel(221), WEAPON_G3_RIFLE);
    // Blank rows are skipped in the search, so a pickup model of 0 finds no row and returns -1.
    EXPECT_EQ(FindWeaponByPickupModel(0), -1);   // the zero rows match nothing
    // 202 is a pickup model, not a view model, so the two lookups search different columns.
    EXPECT_EQ(FindWeaponByViewModel(202), -1);
}
