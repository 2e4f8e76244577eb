// world/WeaponDefinition.h
//
// The weapon table: every hand-held weapon of the game is one row, and the
// row number is the weapon's item type. Inventories hold row numbers, not
// copies, so every use of a weapon's name, models, timing, ammunition limits,
// sounds or price reads its row. Row 10 is the empty hand ("None"); rows 11
// to 19 are the nine weapons; rows 0 to 9 stay zero (the soldier gives some
// of those item types behaviour of its own).
//
// InitWeaponTable fills the rows once during start-up from values compiled
// into the program (no file is read); afterwards the table is read-only.
//
// Item types reach the game from outside (server weapon messages, console
// lines): GetWeaponDefinition checks the number and answers the empty hand
// for anything outside the table, so no reader indexes past it.
//
// Threads: main thread only. Lifetime: a static table, zero from program
// start, for the whole run.
#pragma once

#include <cstdint>

const int kMaxWeapons = 20;
const int kWeaponNameLength = 128;
const int kWeaponCalibreLength = 32;
const int kWeaponCueLength = 128;
const int kWeaponFlagBytes = 32;        // flag bytes of an inventory slot, one per view-model joint

// The rows of the weapon table by item type.
enum WeaponItemType : int32_t
{
    WEAPON_NONE          = 10,   // the empty hand
    WEAPON_P22_PISTOL    = 11,
    WEAPON_COLT45_PISTOL = 12,
    WEAPON_G36C_RIFLE    = 13,
    WEAPON_M4_RIFLE      = 14,
    WEAPON_USP_PISTOL    = 15,
    WEAPON_AUG_RIFLE     = 16,
    WEAPON_TEC9_PISTOL   = 17,
    WEAPON_AK47_RIFLE    = 18,
    WEAPON_G3_RIFLE      = 19,
};

const int kWeaponNone = WEAPON_NONE;
const int kFirstGivenWeapon = WEAPON_P22_PISTOL;   // the weapons GiveWeapon hands out
const int kLastGivenWeapon = WEAPON_G3_RIFLE;

// How a shot is produced (m_FireKind).
enum WeaponFireKind : int32_t
{
    WEAPON_FIRE_BULLET       = 0,   // projectile of speed 1500, kind 0
    WEAPON_FIRE_HEAVY_BULLET = 1,   // projectile of speed 2500, kind 1
    WEAPON_FIRE_THROWN       = 3,   // a thrown object
    WEAPON_FIRE_NONE         = 4,   // no shot (the empty hand)
};

const uint16_t kNoMagazineModel = 65535;

struct WeaponDefinition
{
    char     m_Name[kWeaponNameLength];
    char     m_Calibre[kWeaponCalibreLength];
    uint16_t m_ViewModel;          // entity type drawn in a holder's hands
    uint16_t m_PickupModel;        // entity type of the pick-up lying in the world
    uint16_t m_MagazineModel;      // kNoMagazineModel none
    int32_t  m_ItemType;           // the row's own index
    float    m_FireInterval;       // ms between shots
    float    m_FireAnimTime;       // ms
    float    m_FireAnimStart;
    float    m_FireAnimSpan;
    float    m_FireAnimEnd;
    uint16_t m_AnimFire;
    uint16_t m_AnimStand;
    uint16_t m_AnimForward;
    uint16_t m_AnimForwardAlt;
    uint16_t m_AnimBack;
    uint16_t m_AnimReload;
    uint16_t m_AnimSpare;
    char     m_FireCue[kWeaponCueLength];     // "NOSOUND" for none
    char     m_ReloadCue[kWeaponCueLength];
    bool     m_NoScopeOverlay;
    bool     m_CanAim;
    bool     m_OneHanded;
    bool     m_Flag4;
    float    m_Value1;
    float    m_Value2;
    int32_t  m_FireKind;           // WeaponFireKind
    int32_t  m_ShellCasing;
    bool     m_Flag5;
    int16_t  m_Damage;
    float    m_Spread;
    double   m_AimHoldTime;
    double   m_AimHoldTime2;
    float    m_AimZoom;
    int16_t  m_ClipSize;
    int16_t  m_MaxReserve;
    float    m_ReloadTime;         // ms
    int8_t   m_MuzzleJoint;        // -1 none
    int8_t   m_RearJoint;
    int8_t   m_MagazineJoint;
    bool     m_UsesAmmo;
    bool     m_OneHandedPose;
    float    m_Recoil;
    int8_t   m_MuzzleFlash;        // -1 none
    float    m_Value4;
    double   m_Price;
    int16_t  m_UnlockLevel;
    int32_t  m_Burst;
    float    m_Value6;
    float    m_AIRangeFactor;
};

extern WeaponDefinition g_WeaponTable[kMaxWeapons];

// Fills rows 10 to 19; called once by the engine's initialisation.
void InitWeaponTable();

// The row of an item type; the empty hand's row for a number outside 0..19.
const WeaponDefinition& GetWeaponDefinition(int32_t itemType);
bool IsWeaponItemType(int32_t itemType);   // 0..19

// The first filled row, in ascending order, whose pick-up (or view) model is the
// entity type; -1 for none.
int32_t FindWeaponByPickupModel(int32_t entityType);
int32_t FindWeaponByViewModel(int32_t entityType);
