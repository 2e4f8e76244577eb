// world/WorldTriggers.h
//
// The world triggers: the named trigger volumes of a world, kept in one
// global list in insertion order. The saved-world loader and the world
// editor fill it; the gameplay event triggers are rebuilt from it, each
// linked to the campaign trigger of the same name.
//
// A volume is an oriented box: a transform whose rows are the box axes and
// the centre, and three half extents.
//
// Threads: main thread only. Lifetime: the list lives for the whole run and
// is emptied by every saved-world load.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <string>
#include <vector>

struct WorldTrigger
{
    D3DXMATRIX  m_Transform = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);   // identity
    D3DXVECTOR3 m_Extents;                                                                    // half extents, 0
    std::string m_Name = "_NO_TRIGGER_NAME_";
    int32_t     m_Flag = 0;
};

// A record with the name (null: "_NO_TRIGGER_NAME_"), transform and extents.
WorldTrigger InitWorldTrigger(const char* name, const D3DXMATRIX& transform, const D3DXVECTOR3& extents);
void         AddWorldTrigger(const WorldTrigger& trigger);            // appends a copy
int32_t      GetWorldTriggerCount();
// The record at the index; null, logged, for an index outside the list.
WorldTrigger* GetWorldTrigger(int32_t index);
bool         EraseWorldTrigger(int32_t index);
void         ClearWorldTriggers();
