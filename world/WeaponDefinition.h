// world/WeaponDefinition.h
//
// The weapon table: every hand-held weapon of the game is one row, and the
// row number is the weapon's item type. Inventories hold row numbers, not
// copies, so every use of a weapon's name, models, timing, ammunition limits,
// sounds or price reads its row. Row 10 is the empty hand ("None"); rows 11
// to 19 are the nine weapons; rows 0 to 9 stay zero.
//
// InitWeaponTable fills the rows once during start-up from values compiled
// into the program (no file is read); afterwards the table is read-only.
//
// Threads: main thread only. Lifetime: a static table, zero from program
// start, for the whole run.
#pragma once

#include <cstdint>

const int kMaxWeapons = 20;
const int kWeaponNone = 10;   // the empty hand
const int kWeaponNameLength = 128;
const int kWeaponCalibreLength = 32;
const int kWeaponCueLength = 128;

struct WeaponDefinition
{
    char     m_Name[kWeaponNameLength];
    char     m_Calibre[kWeaponCalibreLength];
    uint16_t m_ViewModel;          // entity type drawn in a holder's hands
    uint16_t m_PickupModel;        // entity type of the pick-up lying in the world
    uint16_t m_MagazineModel;      // 65535 none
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
    int32_t  m_FireKind;           // 0 bullet, 1 heavy bullet, 3 thrown, 4 no shot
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
