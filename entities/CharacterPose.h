// entities/CharacterPose.h
//
// The pose of a human character, as every pass that draws one takes it.
// SetGPUCharacterConstants poses the character's body model from its two
// animation channels (id and time A, the upper body; B, the rest) with a
// cross-fade from each channel's previous animation, at most at the rate the
// caller gives, and keeps the result in the entity's m_BoneMatrices and the
// body's joints; a ragdolled or GPU-animated character takes the ragdoll's
// matrices instead and hands its ragdoll pose to the entity effect.
// SetCharacterDrawConstants then gives the effect what is particular to the
// character: where it stands, its scale, its clothing colours and its joint
// matrices. A drawing pass (the human pass, the character render pass, the
// shadow and reflection passes) calls the two and adds only its technique and
// its draw.
//
// Beside them: the seat pose of a driver (PlaceInVehicleSeat) and the idle
// animation a standing soldier drifts into (ChooseIdleAnimation).
//
// Animation ids are the slots of the soldier animation set
// (models/CharacterAnimationSet.h); an id outside the set or a slot not
// loaded leaves the pose as it was, with a log line.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CBaseEntity;

// The animation ids the pose code picks by number.
enum CharacterAnimationId : int32_t
{
    ANIM_IDLE              = 0,
    ANIM_PISTOL_RELOAD     = 29,   // reloads with the whole upper body
    ANIM_IDLE_CHECK_WEAPON = 77,
    ANIM_IDLE_WATCHING     = 78,
    ANIM_SEATED            = 87,   // "DriveHummer": every seated occupant
};

// Joints where the upper-body channel takes over: the spine, or the neck
// while reloading.
const int32_t kUpperBodySplitJoint = 2;
const int32_t kReloadSplitJoint = 5;
const double  kIdleChoiceDelayMs = 7000.0;   // idle this long before an idle animation is chosen
const double  kIdleChoiceClock = 4.0;        // animation clock of one idle animation
const double  kFadeUpperMs = 200.0;          // cross-fade of channel A
const double  kFadeLowerMs = 400.0;          // cross-fade of channel B

// Moves the entity to the driver's seat of the vehicle in the slot, turned
// with the vehicle and in the seated animation. Nothing (with a line) when
// the slot holds no vehicle with a vehicle row.
void PlaceInVehicleSeat(CBaseEntity* entity, int32_t vehicleSlot);

// The idle animation of a standing soldier for both channels; advances the
// soldier's idle time by the physics step.
void ChooseIdleAnimation(CBaseEntity* entity, int32_t* idA, int32_t* idB);

// Poses the body model (type and level of detail of the entity model table)
// at most `rate` times a second; see above. While the game is paused the
// stored pose is only put back into the body's joints.
void SetGPUCharacterConstants(CBaseEntity* human, int32_t model, int32_t lod, float rate);

// The character's own constants on the effect: "gGPUCharacterTranslation"
// (its position), "gGPUCharacterScale" (its model scale), the clothing
// ("doCivilianShirtColoring", "shirtColor", "pantsColor": the civilians'
// own colours unless wrecked, else off and white) and "worldAnimationMatrices"
// (the first `joints` of m_BoneMatrices, at most 36). False, with a line,
// without an entity or an effect.
bool SetCharacterDrawConstants(CBaseEntity* human, ID3DXEffect* effect, int32_t joints);
