// models/CharacterAnimationSet.h
//
// Every animation of a human character is a MilkShape file of its own with
// the whole skeleton (and a body mesh), loaded as one skinned mesh into a slot
// of pCharacterAnimations; the slot of an animation is its id. A character set
// has 256 slots, of which the 113 soldier animations fill 0 to 112; their files
// are "data\models\<set>_<Action>.ms3d" with the set name "SoldierAnim", and a
// missing file falls back to "data\models\<set>_Dummy.ms3d". An empty slot is
// null, and users test for it.
//
// The entity layer picks up to two slots per character and frame, turns the
// character's animation clock into a phase with GetAnimationPhase (each slot
// loops at its own speed), poses the slot meshes and blends them into the
// character's body mesh.
//
// Lifetime: the set is loaded together with the entity models each time the
// game is entered (LoadAllGPUCharacterAnimations: the entity models through
// g_CharacterSetServices, then the set), released by the next load and by
// the device's full release.
// Around a device reset only the entity effect, the entity vertex declaration
// and the vertex buffers are recreated (CD3DSkinnedMesh::
// DeleteAllCriticalGPUCharacterAssets and RefreshAllCriticalGPUCharacterAssets).
// Threads: main thread only.
#pragma once

#include <cstdint>

class CD3DSkinnedMesh;

const int kMaxCharacterSets = 1;          // only the soldier set is loaded
const int kCharacterSetSlots = 256;
const int kNumCharacterAnimations = 113;  // slots 0 to 112
const int kUseFlashlightSlot = 83;        // blends from a higher split joint
const int kCharacterSetNameTableSize = 1024;

const char kCharacterSetName[] = "SoldierAnim";
const char kCharacterAnimationPathFormat[] = "data\\models\\%s_%s.ms3d";   // set name, action
const char kCharacterAnimationDummyFormat[] = "data\\models\\%s_Dummy.ms3d";

// One slot of the soldier set: the action in its file name and its playback
// speed in loops per unit of the character's animation clock.
struct CharacterAnimation
{
    const char* m_Action;
    float       m_Speed;
};

extern const CharacterAnimation kCharacterAnimations[kNumCharacterAnimations];

extern CD3DSkinnedMesh* pCharacterAnimations[kMaxCharacterSets][kCharacterSetSlots];
extern char             g_CharacterSetNames[kCharacterSetNameTableSize];   // set 0's name first

// What the set asks of the layer above: the entity models, which load just
// before the set (LoadAllGPUEntityModels, which releases the model table
// first). The program fills the table (kGameCharacterSetServices); a test
// assigns one of its own and puts the previous one back.
struct CharacterSetServices
{
    void (*m_pfnLoadEntityModels)();
};

extern CharacterSetServices       g_CharacterSetServices;
extern const CharacterSetServices kGameCharacterSetServices;

void  LoadAllGPUCharacterAnimations();
void  DeleteAllGPUEntityModels();
float GetAnimationPhase(int32_t slot, double t);   // fractional part of speed x t
