#include "engine/Console.h"
#include "models/EntityRenderRecord.h"

#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "platform/system/Random.h"


namespace
{
    // The entity types that bring an effect volume with them.
    const int kGravityFieldSmallType = 65;
    const int kGravityFieldLargeType = 66;
    const int kTeamBaseShieldType = 36;
}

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
    m_fOpacity = 1.0f;
}

// One record per field generator and base shield, from record 0 upward; the
// table's end stops the build, and what did not fit is reported once.
void BuildEntityRenderRecords()
{
    for (CEntityRenderRecord& record : g_EntityRenderRecords)
        record = CEntityRenderRecord();
    int next = 0, dropped = 0;
    for (int slot = 0; slot < kMaxEntities; ++slot)
    {
        CBaseEntity* entity = g_pEntities[slot];
        if (!entity)
            continue;
        int type = entity->m_Type;
        if (type != kGravityFieldSmallType && type != kGravityFieldLargeType && type != kTeamBaseShieldType)
            continue;
        if (next >= kMaxEntityRenderRecords)
        {
            ++dropped;
            continue;
        }
        CEntityRenderRecord& record = g_EntityRenderRecords[next++];
        if (type == kGravityFieldSmallType)
            record.Set(slot, 0.0f, 0.0f, 0.0f, 20.0f, 1, sys::rand() % 2 + 1, 255);
        else if (type == kGravityFieldLargeType)
            record.Set(slot, 0.0f, 0.0f, 0.0f, 50.0f, 2, 2, 255);
        else
            record.Set(slot, 0.0f, 0.0f, 0.0f, 488.0f, 3, 0, entity->m_Team);
    }
    if (dropped > 0)
        g_Console.Printf("WARNING: %d effect volumes do not fit the %d entity render records", dropped,
                                  kMaxEntityRenderRecords);
}
