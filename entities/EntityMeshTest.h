// entities/EntityMeshTest.h
//
// The geometry of an entity's model as the game sees it (the members are
// CBaseEntity's, entities/BaseEntity.h): the precise ray test against the
// posed model's triangles (bullets, picking, the vehicle door test), the
// oriented box refreshed every frame, the world positions of bones and of
// points held in the hand, and the animation state that the network sets.
//
// Models are the entity model table's (pEntityModels, models/D3DSkinnedMesh.h),
// per type and level of detail; every human is tested on the skeleton model
// of type 6, and a wrecked vehicle or helicopter on its wreck model. A
// vertex goes through its bone's matrix of m_BoneMatrices (the skinning
// matrix of that joint: model space in, posed model space out), is scaled by
// the entity's model scale with z negated, and moved by the position.
//
// Bone numbers come from vertex data and callers: only 0 to 35 are used; a
// triangle with another bone is skipped (and counted in one log line), and
// a bone position asked for outside the skeleton is the entity's position.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

class CBaseEntity;

const int32_t kHumanSkeletonModel = 6;   // the model every human is tested and drawn on

// The wreck that stands in for a destroyed vehicle or helicopter type:
// 9 -> 73, 10 -> 70, 11 -> 69, 12 -> 72, 13 -> 71, others unchanged.
int32_t GetWreckModelType(int32_t type);

// m_BoneMatrices from the model's joints (at most 36).
void SetEntityJointMatrices(CBaseEntity* entity, int32_t model, int32_t lod);
// The joints of a non-human model for drawing (final and skinning
// matrices alike): identities, or for an entity split into part bodies, each
// part body's rotation with its offset from the entity in model units.
void UpdateEntityJointMatrices(int32_t model, int32_t lod, CBaseEntity* entity);
