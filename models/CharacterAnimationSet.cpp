#include "models/CharacterAnimationSet.h"

#include "engine/CallJournal.h"
#include "models/D3DSkinnedMesh.h"

CD3DSkinnedMesh* pCharacterAnimations[kMaxCharacterSets][kCharacterSetSlots];
char             g_CharacterSetNames[kCharacterSetNameTableSize];

const CharacterAnimation kCharacterAnimations[kNumCharacterAnimations] = {
    { "Idle", 0.25f },
    { "Death", 1.0f },
    { "Crouch", 0.35f },
    { "CrouchShoot", 1.0f },
    { "Run", 1.0f },
    { "CrouchWalk", 0.65f },
    { "Throwing", 1.0f },
    { "Walk", 0.625f },
    { "WalkBack", 0.725f },
    { "WalkLeft", 1.0f },
    { "WalkRight", 1.0f },
    { "Shoot", 1.0f },
    { "ShootAim", 1.0f },
    { "IdleRifle", 1.0f },
    { "ReloadRifle", 1.0f },
    { "MedkitUse", 1.0f },
    { "MedkitIdle", 1.0f },
    { "MedkitRun", 1.0f },
    { "IdleFlashlight", 0.25f },
    { "ShotgunIdle", 0.35f },
    { "ShotgunUse", 1.0f },
    { "ShotgunRun", 1.0f },
    { "ShotgunSprint", 1.0f },
    { "ShotgunReload", 1.0f },
    { "ShotgunCrouchIdle", 0.35f },
    { "ShotgunMelee", 1.0f },
    { "PistolIdle", 0.35f },
    { "PistolUse", 1.0f },
    { "PistolRun", 1.0f },
    { "PistolReload", 1.0f },
    { "PistolCrouchIdle", 0.35f },
    { "PistolMelee", 1.0f },
    { "SMGIdle", 0.31f },
    { "SMGRun", 1.0f },
    { "SMGUse", 1.0f },
    { "SMGSprint", 1.0f },
    { "SMGReload", 1.0f },
    { "SMGCrouchIdle", 0.35f },
    { "SMGMelee", 1.0f },
    { "SAWIdle", 0.25f },
    { "SAWUse", 1.0f },
    { "SAWRun", 1.0f },
    { "SAWSprint", 1.0f },
    { "SAWReload", 1.0f },
    { "SAWCrouchIdle", 0.35f },
    { "SAWMelee", 1.0f },
    { "SCARHIdle", 0.25f },
    { "SCARHUse", 1.0f },
    { "SCARHRun", 1.0f },
    { "SCARHSprint", 1.0f },
    { "SCARHReload", 1.0f },
    { "SCARHCrouchIdle", 0.35f },
    { "SCARHMelee", 1.0f },
    { "SniperIdle", 0.35f },
    { "SniperRun", 1.0f },
    { "SniperUse", 1.0f },
    { "SniperSprint", 1.0f },
    { "SniperReload", 1.0f },
    { "SniperCrouchIdle", 0.35f },
    { "SniperMelee", 1.0f },
    { "FlamethrowerIdle", 0.35f },
    { "FlamethrowerRun", 1.0f },
    { "FlamethrowerUse", 1.0f },
    { "FlamethrowerSprint", 1.0f },
    { "FlamethrowerReload", 1.0f },
    { "FlamethrowerCrouchIdle", 0.35f },
    { "FlamethrowerMelee", 1.0f },
    { "AT4Idle", 0.35f },
    { "AT4Run", 1.0f },
    { "AT4Use", 1.0f },
    { "AT4Sprint", 1.0f },
    { "AT4Reload", 1.0f },
    { "AT4CrouchIdle", 0.35f },
    { "AT4Melee", 1.0f },
    { "JumpIdle", 1.0f },
    { "Sprint", 1.0f },
    { "Swimming", 0.55f },
    { "IdleCheckWeapon", 0.25f },
    { "IdleWatching", 0.25f },
    { "Run_New", 1.0f },
    { "UseEnvironment", 1.0f },
    { "JumpRunning", 1.0f },
    { "JumpWalking", 1.0f },
    { "UseFlashlight", 1.0f },
    { "ClimbLadder", 1.0f },
    { "Patrol", 1.0f },
    { "TreadWater", 0.45f },
    { "DriveHummer", 1.0f },
    { "DriveCargoTruck", 1.0f },
    { "DriveDuneBuggy", 1.0f },
    { "PunchRightMelee", 1.0f },
    { "PunchLeftMelee", 1.0f },
    { "M4Idle", 0.25f },
    { "M4Use", 1.0f },
    { "M4Run", 1.0f },
    { "Robbery", 0.32f },
    { "Scared", 0.35f },
    { "USPIdle", 0.25f },
    { "USPUse", 1.0f },
    { "USPRun", 1.0f },
    { "AUGIdle", 0.25f },
    { "AUGUse", 1.0f },
    { "AUGRun", 1.0f },
    { "TEC9Idle", 0.25f },
    { "TEC9Use", 1.0f },
    { "TEC9Run", 1.0f },
    { "AK47Idle", 0.25f },
    { "AK47Use", 1.0f },
    { "AK47Run", 1.0f },
    { "G3Idle", 0.25f },
    { "G3Use", 1.0f },
    { "G3Run", 1.0f },
    { "InjuredWalk", 1.0f },
};

void LoadAllGPUCharacterAnimations()
{
    RecordCall("LoadAllGPUCharacterAnimations");
}

void DeleteAllGPUEntityModels()
{
    RecordCall("DeleteAllGPUEntityModels");
}

float GetAnimationPhase(int32_t /*slot*/, double /*t*/)
{
    return 0.0f;
}

void CD3DSkinnedMesh::DeleteAllCriticalGPUCharacterAssets()
{
    RecordCall("CD3DSkinnedMesh::DeleteAllCriticalGPUCharacterAssets");
}

void CD3DSkinnedMesh::RefreshAllCriticalGPUCharacterAssets()
{
    RecordCall("CD3DSkinnedMesh::RefreshAllCriticalGPUCharacterAssets");
}
