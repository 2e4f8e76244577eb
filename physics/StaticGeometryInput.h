// physics/StaticGeometryInput.h
//
// The world's static collision as the game hands it to the physics when it
// builds a world (CHavok::AddStaticGeometry): the models placed in it, each
// with where it stands, its scale and its turn, and the fence segments along
// the fenced lots. The physics takes the triangles of each placed model's
// collision group (models/) and of the fence model; what stands where is the
// game's to say.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <vector>

// One model placed as static collision. An entity's placement names its slot,
// so that the triangles on its keyframed joints follow it; a placement
// without an entity (a GPU building) has slot -1.
struct StaticModelPlacement
{
    int         m_EntitySlot;
    int         m_ModelType;
    D3DXVECTOR3 m_Position;
    float       m_Scale;
    D3DXMATRIX  m_Rotation;
};

// A fence segment on the ground, from its start to its end.
struct StaticFenceSegment
{
    D3DXVECTOR3 m_Start;
    D3DXVECTOR3 m_End;
};

struct StaticGeometryInput
{
    std::vector<StaticModelPlacement> m_Entities;    // building and environment entities, logged one by one
    std::vector<StaticModelPlacement> m_Buildings;   // the GPU buildings
    std::vector<StaticFenceSegment>   m_Fences;
};
