/*
 * Defines the free state of a record and the shared table; every record starts at the origin with
 * scale 1, kind 0, no owner and no team.
 */
#include "models/EntityRenderRecord.h"

CEntityRenderRecord::CEntityRenderRecord()
    : m_vPosition(0.0f, 0.0f, 0.0f), m_fScale(1.0f), m_nKind(0), m_nMarkerColour(0),
      m_fOpacity(1.0f), m_nOwner(-1), m_nTeam(255)
{
}

void CEntityRenderRecord::Set(int32_t owner, float x, float y, float z, float scale, int32_t kind,
                              int32_t markerColour, uint8_t team)
{
    m_nOwner = owner;
    m_vPosition = D3DXVECTOR3(x, y, z);
    m_fScale = scale;
    m_nKind = kind;
    m_nMarkerColour = markerColour;
    m_nTeam = team;
    // Resetting opacity means a reused record's marker starts fully visible.
    m_fOpacity = 1.0f;
}

CEntityRenderRecord g_EntityRenderRecords[kMaxEntityRenderRecords];
