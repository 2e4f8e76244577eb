/*
 * Builds the weapon table from the constant rows below. InitWeaponTable copies each row into the
 * table entry indexed by its item type, and every lookup then reads that table.
 * GetWeaponDefinition sends an out-of-range type to the none entry. The two model searches skip
 * entries that the rows did not fill and return the lowest matching item type. Lookups see filled
 * entries only after InitWeaponTable has run, and rows never listed keep the global's default
 * state.
 */
#include "world/WeaponDefinition.h"

#include "engine/CallJournal.h"

#include <cstdio>

// Indexed directly by item type, so entry i describes the weapon whose itemType is i.
WeaponDefinition g_WeaponTable[kMaxWeapons];

namespace
{
    // One row as written below: texts as pointers, everything else as the
    // record holds it. The animation ids are fire, stand, forward, forward
    // alternative, back, reload, spare; the joints muzzle, rear, magazine.
    struct WeaponRow
    {
        // Must lie in 0 to kMaxWeapons-1, because FillRow uses it as the table index without a
        // check.
        int32_t     itemType;
        const char* name;
        const char* calibre;
        uint16_t    viewModel, pickupModel, magazineModel;
        float       fireInterval, fireAnimTime, fireAnimStart, fireAnimSpan, fireAnimEnd;
        uint16_t    anims[7];
        const char* fireCue;
        const char* reloadCue;
        bool        noScopeOverlay, canAim, oneHanded, flag4;
        int32_t     fireKind, shellCasing;
        bool        flag5;
        int16_t     damage;
        float       spread;
        double      aimHoldTime, aimHoldTime2;
        float       aimZoom;
        int16_t     clipSize, maxReserve;
        float       reloadTime;
        int8_t      joints[3];
        bool        usesAmmo, oneHandedPose;
        float       recoil;
        int8_t      muzzleFlash;
        double      price;
        int32_t     burst;
        float       value6, aiRangeFactor;
    };

    // Field order in each initialiser must match WeaponRow exactly, since aggregate initialisation
    // fills members by position. A type listed twice keeps the later row.
    const WeaponRow kRows[] = {
        { WEAPON_NONE, "None", "", 67, 67, kNoMagazineModel, 800, 766, 0.0f, 1.0f, 0.0f,
          { 90, 0, 4, 79, 2, 0, 90 }, "NOSOUND", "NOSOUND", true, true, true, false, WEAPON_FIRE_NONE, -1, false, 0,
          1.0f, 500, 500, 3.0f, 0, 0, 3500, { 1, -1, -1 }, false, true, 0.0f, -1, 0, 1, 5, 400 },
        { WEAPON_P22_PISTOL, "P22 Pistol", ".22 caliber", 201, 202, 102, 155, 120, 0.3913043f, 0.2608696f,
          0.3913043f, { 27, 26, 28, 79, 30, 29, 31 }, "Pistol1", "Reload2", false, true, true, false,
          WEAPON_FIRE_BULLET, 1, true, 20, 1.05f, 1200, 1000, 4.5f, 10, 50, 3100, { 1, 2, 3 }, true, true, 2.0f, 10,
          450, 5, 60, 200 },
        { WEAPON_COLT45_PISTOL, "Colt 45 Pistol", ".45 caliber", 203, 204, 102, 155, 250, 0.3913043f, 0.2608696f,
          0.3913043f, { 27, 26, 28, 79, 30, 29, 31 }, "Pistol1", "Reload2", false, true, true, false,
          WEAPON_FIRE_BULLET, 1, true, 25, 1.05f, 1200, 1000, 4.5f, 7, 35, 3100, { 1, 2, 3 }, true, true, 2.5f, 10,
          900, 5, 60, 200 },
        { WEAPON_G36C_RIFLE, "G36C Assault Rifle", "5.56x45mm / .223 caliber", 205, 206, 101, 90, 170, 0.4347826f,
          0.1956522f, 0.4347826f, { 47, 46, 48, 49, 51, 50, 52 }, "SCAR", "Reload1", false, true, false, false,
          WEAPON_FIRE_BULLET, 0, true, 50, 0.5f, 1100, 350, 4.5f, 30, 180, 3100, { 1, 2, 3 }, true, false, 1.85f, 8,
          4000, 8, 400, 60 },
        { WEAPON_M4_RIFLE, "M4 Assault Rifle", "5.56x45mm / .223 caliber", 207, 208, 209, 85, 200, 0.4347826f,
          0.1956522f, 0.4347826f, { 93, 92, 94, 49, 51, 50, 52 }, "SCAR", "Reload1", false, true, false, false,
          WEAPON_FIRE_BULLET, 0, true, 50, 0.5f, 1100, 350, 6.0f, 30, 180, 3100, { 1, 2, 3 }, true, false, 1.85f, 18,
          3000, 8, 400, 60 },
        { WEAPON_USP_PISTOL, "USP Pistol", ".40 caliber", 210, 211, 102, 200, 180, 0.2622951f, 0.3442623f,
          0.2622951f, { 98, 97, 99, 79, 30, 29, 31 }, "USP", "Reload2", false, true, true, false, WEAPON_FIRE_BULLET,
          1, true, 25, 1.05f, 1200, 1000, 4.5f, 12, 48, 3100, { 1, 2, 3 }, true, true, 2.25f, 20, 1100, 5, 60, 200 },
        { WEAPON_AUG_RIFLE, "AUG Assault Rifle", "5.56x45mm / .223 caliber", 212, 213, 214, 80, 180, 0.4054054f,
          0.2162162f, 0.4054054f, { 101, 100, 102, 49, 51, 50, 52 }, "AUG", "Reload1", false, true, false, false,
          WEAPON_FIRE_BULLET, 0, true, 50, 0.4f, 1100, 350, 3.0f, 30, 180, 3300, { 1, 2, 3 }, true, false, 1.85f, 19,
          5500, 8, 300, 60 },
        { WEAPON_TEC9_PISTOL, "TEC-9 Pistol", "9mm", 215, 216, 217, 155, 150, 0.2131148f, 0.3278689f, 0.2131148f,
          { 104, 103, 105, 79, 30, 29, 31 }, "TEC9", "Reload2", false, true, true, false, WEAPON_FIRE_BULLET, 1, true,
          20, 1.1f, 1200, 1000, 4.5f, 32, 128, 3100, { 1, 2, 3 }, true, true, 2.5f, 21, 1250, 5, 120, 70 },
        { WEAPON_AK47_RIFLE, "AK-47 Assault Rifle", "7.62x39mm", 218, 219, 220, 110, 140, 0.3043478f, 0.2608696f,
          0.3043478f, { 107, 106, 108, 49, 51, 50, 52 }, "AK47", "Reload2", false, true, false, false,
          WEAPON_FIRE_BULLET, 0, true, 55, 0.9f, 1200, 1000, 4.5f, 30, 180, 3300, { 1, 2, 3 }, true, false, 2.75f, 22,
          2600, 5, 350, 56 },
        { WEAPON_G3_RIFLE, "G3 Rifle", "7.62x51mm NATO", 221, 222, 223, 190, 100, 0.2173913f, 0.1521739f,
          0.2173913f, { 110, 109, 111, 49, 51, 50, 52 }, "G3", "Reload1", false, true, false, false,
          WEAPON_FIRE_BULLET, 0, true, 100, 0.3f, 1100, 350, 3.0f, 20, 120, 3300, { 1, 2, 3 }, true, false, 2.5f, 23,
          6000, 8, 400, 100 },
    };

    // Copies one row into its table entry field by field, converting text pointers into the
    // record's fixed buffers.
    void FillRow(const WeaponRow& row)
    {
        WeaponDefinition& w = g_WeaponTable[row.itemType];
        // Resets the entry first, so fields the row does not carry never keep values from an
        // earlier fill.
        w = WeaponDefinition{};
        // Copying with "%s" truncates a text longer than the buffer and still leaves it
        // terminated.
        snprintf(w.m_Name, sizeof(w.m_Name), "%s", row.name);
        snprintf(w.m_Calibre, sizeof(w.m_Calibre), "%s", row.calibre);
        w.m_ViewModel = row.viewModel;
        w.m_PickupModel = row.pickupModel;
        w.m_MagazineModel = row.magazineModel;
        w.m_ItemType = row.itemType;
        w.m_FireInterval = row.fireInterval;
        w.m_FireAnimTime = row.fireAnimTime;
        w.m_FireAnimStart = row.fireAnimStart;
        w.m_FireAnimSpan = row.fireAnimSpan;
        w.m_FireAnimEnd = row.fireAnimEnd;
        // The pointer array maps the row's anims order (fire, stand, forward, forward alternative,
        // back, reload, spare) onto the named fields, so both orders must stay in step.
        uint16_t* anims[7] = { &w.m_AnimFire, &w.m_AnimStand, &w.m_AnimForward, &w.m_AnimForwardAlt,
                               &w.m_AnimBack, &w.m_AnimReload, &w.m_AnimSpare };
        for (int i = 0; i < 7; ++i)
            *anims[i] = row.anims[i];
        snprintf(w.m_FireCue, sizeof(w.m_FireCue), "%s", row.fireCue);
        snprintf(w.m_ReloadCue, sizeof(w.m_ReloadCue), "%s", row.reloadCue);
        w.m_NoScopeOverlay = row.noScopeOverlay;
        w.m_CanAim = row.canAim;
        w.m_OneHanded = row.oneHanded;
        w.m_Flag4 = row.flag4;
        w.m_FireKind = row.fireKind;
        w.m_ShellCasing = row.shellCasing;
        w.m_Flag5 = row.flag5;
        w.m_Damage = row.damage;
        w.m_Spread = row.spread;
        w.m_AimHoldTime = row.aimHoldTime;
        w.m_AimHoldTime2 = row.aimHoldTime2;
        w.m_AimZoom = row.aimZoom;
        w.m_ClipSize = row.clipSize;
        w.m_MaxReserve = row.maxReserve;
        w.m_ReloadTime = row.reloadTime;
        // joints[0..2] go to muzzle, rear and magazine in that order. Example: the P22 row's { 1,
        // 2, 3 } gives muzzle 1, rear 2 and magazine 3.
        w.m_MuzzleJoint = row.joints[0];
        w.m_RearJoint = row.joints[1];
        w.m_MagazineJoint = row.joints[2];
        w.m_UsesAmmo = row.usesAmmo;
        w.m_OneHandedPose = row.oneHandedPose;
        w.m_Recoil = row.recoil;
        w.m_MuzzleFlash = row.muzzleFlash;
        w.m_Price = row.price;
        w.m_Burst = row.burst;
        w.m_Value6 = row.value6;
        w.m_AIRangeFactor = row.aiRangeFactor;
    }

    // A row that InitWeaponTable filled carries its own item type.
    bool IsFilledRow(int32_t row)
    {
        // Both conditions are needed: the index must match the stored item type, and the name must
        // not be empty.
        return g_WeaponTable[row].m_ItemType == row && g_WeaponTable[row].m_Name[0] != '\0';
    }
}

void InitWeaponTable()
{
    // Runs in list order, so when two rows share an item type, the last one wins.
    for (const WeaponRow& row : kRows)
        FillRow(row);
}

bool IsWeaponItemType(int32_t itemType)
{
    // Checks the range only, not whether the entry was filled from a row.
    return itemType >= 0 && itemType < kMaxWeapons;
}

const WeaponDefinition& GetWeaponDefinition(int32_t itemType)
{
    // Never fails: an out-of-range type, for example -1, returns the kWeaponNone entry instead of
    // reading outside the table.
    return g_WeaponTable[IsWeaponItemType(itemType) ? itemType : kWeaponNone];
}

int32_t FindWeaponByPickupModel(int32_t entityType)
{
    // Scans in item-type order, so if two filled weapons shared a pickup model, the lower type
    // would win. With the rows above, 202 gives WEAPON_P22_PISTOL.
    for (int32_t row = 0; row < kMaxWeapons; ++row)
        if (IsFilledRow(row) && g_WeaponTable[row].m_PickupModel == entityType)
            return row;
    return -1;
}

int32_t FindWeaponByViewModel(int32_t entityType)
{
    // Same scan over view models; with the rows above, 205 gives WEAPON_G36C_RIFLE, and a model no
    // row uses gives -1.
    for (int32_t row = 0; row < kMaxWeapons; ++row)
        if (IsFilledRow(row) && g_WeaponTable[row].m_ViewModel == entityType)
            return row;
    return -1;
}
