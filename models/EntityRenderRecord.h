// models/EntityRenderRecord.h
//
// The entity render records are a fixed table of effect volumes drawn over
// the scene by the character render pass (RenderGPUCharacters): gravitational
// fields (kinds 1 and 2), team base shields (kind 3) and the outline of an
// objective entity (kind 5); kind 0 is a free record. The entity world fills
// the table from its placed entities (BuildEntityRenderRecords of
// entities/WorldPopulation.h), the city placement and the client's
// game-state messages overwrite records with Set, and the world overlay
// reads the same table to draw markers.
//
// The table has 255 records; a build that finds more volumes keeps the first
// 255 and reports the rest. The pass itself is models/CharacterRenderPass.h.
//
// Lifetime: the table lives for the whole run; it is reset when a world's
// environment is placed and when all entities are removed.
// Threads: main thread only; the pass runs inside the frame's scene.
#pragma once

#include "models/CharacterRenderPass.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CEntityRenderRecord
{
public:
    CEntityRenderRecord();

    // Stores the arguments; the opacity becomes 1.0.
    void Set(int32_t owner, float x, float y, float z, float scale, int32_t kind,
             int32_t markerColour, uint8_t team);

    D3DXVECTOR3 m_vPosition;
    float       m_fScale;         // world units; also the radius of the inside test
    int32_t     m_nKind;          // 0 = free
    int32_t     m_nMarkerColour;  // overlay marker: 1 red, 2 green, other values white
    float       m_fOpacity;       // overlay marker, 0 to 1
    int32_t     m_nOwner;         // entity slot, -1 = none
    uint8_t     m_nTeam;          // 255 = none
};

const int kMaxEntityRenderRecords = 255;

extern CEntityRenderRecord g_EntityRenderRecords[kMaxEntityRenderRecords];
